import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  customerDefaults,
  customerRecord,
  customerRows,
  supplierDefaults,
  supplierRecord,
  supplierRows,
} from '../../client/logic/parties.js';
import { seed } from '../../client/logic/demo.js';
import { farm, formOf } from './farm-fixture.js';

const sale = (customerId, total, paid) => ({ id: `S-${customerId}-${total}`, customerId, total, paid });
const pay = (type, partyId, amount) => ({ id: `P-${partyId}-${amount}`, type, partyId, amount });

test('a customer row totals every sale of theirs and shows the due, never below zero', () => {
  const customers = [
    { id: 'C-1', name: 'রহিম', phone: '017', address: 'সিলেট' },
    { id: 'C-2', name: 'করিম', phone: '', address: '' },
    { id: 'C-3', name: 'নতুন' }, // no phone or address field at all
  ];
  const sales = [
    sale('C-1', 1000, 1000),
    sale('C-1', 600, 100),
    sale('C-2', 300, 0),
    sale('C-gone', 5000, 0), // a deleted customer's sale stays but enters no row
    { id: 'S-x', customerId: 'C-3', total: 250 }, // no paid field: its unpaid part reads as 0
  ];
  const payments = [
    pay('customer', 'C-1', 200),
    pay('customer', 'C-2', 450), // more than the whole due
    pay('supplier', 'C-1', 9999), // money paid out does not settle what a customer owes
  ];
  const rows = customerRows(farm({ customers, sales, payments }));
  assert.deepEqual(
    rows.map((r) => [r.id, r.phone, r.address, r.bought, r.due]),
    [
      ['C-1', '017', 'সিলেট', 1600, 300], // bought counts paid sales too; due 500 − 200
      ['C-2', '—', '—', 300, 0], // overpaid: 0, never negative
      ['C-3', '—', '—', 250, 0],
    ],
  );

  // The surplus of an overpayment offsets a later sale.
  const later = customerRows(farm({ customers, sales: [...sales, sale('C-2', 200, 0)], payments }));
  assert.equal(later[1].due, 50);
});

test('a supplier row shows type or a dash, and the due over chick, feed and medicine purchases less payments', () => {
  const suppliers = [
    { id: 'SP-1', name: 'হ্যাচারি', type: 'হ্যাচারি', phone: '018', address: 'শ্রীমঙ্গল' },
    { id: 'SP-2', name: 'ফিড ঘর', type: '', phone: '', address: '' },
    { id: 'SP-3', name: 'অদ্ভুত', type: 'পুরনো ধরন', phone: '', address: '' },
  ];
  const doc = farm({
    suppliers,
    chickPurchases: [{ supplierId: 'SP-1', total: 70000, paid: 50000 }],
    feedPurchases: [{ supplierId: 'SP-1', total: 10000, paid: 0 }, { supplierId: 'SP-2', total: 5000, paid: 6000 }],
    medicinePurchases: [{ supplierId: 'SP-3', total: 800, paid: 0 }],
    payments: [pay('supplier', 'SP-1', 5000), pay('supplier', 'SP-3', 1000), pay('customer', 'SP-1', 25000)],
  });
  assert.deepEqual(
    supplierRows(doc).map((r) => [r.id, r.type, r.phone, r.address, r.due]),
    [
      ['SP-1', 'হ্যাচারি', '018', 'শ্রীমঙ্গল', 25000],
      ['SP-2', '—', '—', '—', 0], // paid above the total at purchase
      ['SP-3', 'পুরনো ধরন', '—', '—', 0], // a payment larger than the due
    ],
  );
});

test('the demo farm lists its parties with the totals bought and the dues', () => {
  const doc = seed();
  assert.deepEqual(customerRows(doc).map((r) => [r.id, r.bought, r.due]), [['C-1', 3600, 400], ['C-2', 8400, 0]]);
  assert.deepEqual(supplierRows(doc).map((r) => [r.id, r.due]), [['SP-1', 36000], ['SP-2', 12700], ['SP-3', 0]]);
});

test('party records keep text as typed; a new one starts from the defaults', () => {
  for (const [name, record, defaults, old, values] of [
    [
      'customer',
      customerRecord,
      customerDefaults,
      { id: 'C-1', name: 'পুরনো', phone: '1', address: 'a', note: '' },
      { name: ' <b>নাম</b> ', phone: 'কল দিন', address: '', note: 'x' },
    ],
    [
      'supplier',
      supplierRecord,
      supplierDefaults,
      { id: 'SP-1', name: 'পুরনো', phone: '', address: '', type: 'ফিড', note: '' },
      { name: '', type: 'সরঞ্জাম', phone: '018', address: 'ঢাকা', note: '' },
    ],
  ]) {
    assert.deepEqual(record(old, formOf(values), old.id), { ...old, ...values }, `${name} edit`);
    const fresh = record(undefined, formOf(values), 'new-id');
    assert.deepEqual(fresh, { ...defaults(), ...values, id: 'new-id' }, `${name} new`);
  }
  assert.equal(supplierDefaults().type, 'ফিড');
});
