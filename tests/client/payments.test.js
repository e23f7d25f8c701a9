import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  NO_PARTY,
  chosenParty,
  openDues,
  partyChoices,
  paymentDefaults,
  paymentRecord,
  paymentRows,
} from '../../client/logic/payments.js';
import { farm, formOf } from './farm-fixture.js';

const customers = [{ id: 'C-1', name: 'রহিম' }, { id: 'C-2', name: 'করিম' }];
const suppliers = [{ id: 'SP-1', name: 'হ্যাচারি' }];

test('the party list offers every customer, then every supplier, and opens on the payment’s own party', () => {
  const choices = partyChoices(farm({ customers, suppliers }));
  assert.deepEqual(choices, [
    ['customer:C-1', 'ক্রেতা থেকে আদায়: রহিম'],
    ['customer:C-2', 'ক্রেতা থেকে আদায়: করিম'],
    ['supplier:SP-1', 'সাপ্লায়ারকে পরিশোধ: হ্যাচারি'],
  ]);
  for (const [name, list, type, partyId, want] of [
    ['its own party', choices, 'supplier', 'SP-1', 'supplier:SP-1'],
    ['a customer id under the supplier type is not that customer', choices, 'supplier', 'C-2', 'customer:C-1'],
    ['a deleted party: the first choice', choices, 'customer', 'C-gone', 'customer:C-1'],
    ['no parties at all: nothing', [], 'customer', '', ''],
  ]) {
    assert.equal(chosenParty(list, type, partyId), want, name);
  }
  // A new payment is money from the first customer; with no customers the first supplier is proposed.
  const fresh = paymentDefaults(farm({ customers, suppliers }), '2026-09-24');
  assert.deepEqual(fresh, { date: '2026-09-24', type: 'customer', partyId: 'C-1', amount: 0, method: 'ক্যাশ', note: '' });
  const onlySuppliers = farm({ suppliers });
  const start = paymentDefaults(onlySuppliers);
  assert.equal(chosenParty(partyChoices(onlySuppliers), start.type, start.partyId), 'supplier:SP-1');
});

test('a payment stores the type, the party and its current name', () => {
  const doc = farm({ customers, suppliers });
  const values = { date: '2026-09-24', partyKey: 'supplier:SP-1', amount: '1500.5', method: 'বিকাশ', note: '<i>x</i>' };
  assert.deepEqual(paymentRecord(doc, undefined, formOf(values), 'P-new'), {
    id: 'P-new',
    date: '2026-09-24',
    type: 'supplier',
    partyId: 'SP-1',
    party: 'হ্যাচারি',
    amount: 1500.5,
    method: 'বিকাশ',
    note: '<i>x</i>',
  });
  // An edit onto another party takes that party's name as it is now; an empty amount is 0.
  const old = { id: 'P-1', date: '2026-01-01', type: 'supplier', partyId: 'SP-1', party: 'পুরনো নাম', amount: 9, method: 'নগদ', note: '' };
  const edited = paymentRecord(doc, old, formOf({ ...values, partyKey: 'customer:C-2', amount: '' }), 'P-1');
  assert.deepEqual(edited, { ...old, date: '2026-09-24', type: 'customer', partyId: 'C-2', party: 'করিম', amount: 0, method: 'বিকাশ', note: '<i>x</i>' });
});

test('a payment naming no existing party is refused', () => {
  for (const [name, doc, partyKey] of [
    ['no choice', farm({ customers, suppliers }), ''],
    ['no parties at all', farm(), ''],
    ['a deleted customer', farm({ customers, suppliers }), 'customer:C-gone'],
    ['a supplier id offered as a customer', farm({ customers, suppliers }), 'customer:SP-1'],
  ]) {
    const form = formOf({ date: '2026-09-24', partyKey, amount: '100', method: 'ক্যাশ', note: '' });
    assert.throws(() => paymentRecord(doc, undefined, form, 'P-x'), { message: NO_PARTY }, name);
  }
  assert.equal(NO_PARTY, 'পার্টি নির্বাচন করুন');
});

test('the due cards list only parties with a due above zero, in collection order', () => {
  const doc = farm({
    customers: [...customers, { id: 'C-3', name: 'শূন্য' }],
    suppliers: [...suppliers, { id: 'SP-2', name: 'ফিড' }],
    sales: [
      { customerId: 'C-1', total: 100, paid: 0 },
      { customerId: 'C-2', total: 700, paid: 200 },
      { customerId: 'C-gone', total: 900, paid: 0 },
    ],
    feedPurchases: [{ supplierId: 'SP-2', total: 4000, paid: 1000 }, { supplierId: 'SP-1', total: 10, paid: 10 }],
    payments: [
      { type: 'customer', partyId: 'C-1', amount: 150 }, // owed 100, paid 150: no line, not −50
      { type: 'customer', partyId: 'C-2', amount: 100 },
      { type: 'supplier', partyId: 'SP-2', amount: 500 },
    ],
  });
  assert.deepEqual(openDues(doc), {
    customers: [{ id: 'C-2', name: 'করিম', due: 400 }],
    suppliers: [{ id: 'SP-2', name: 'ফিড', due: 2500 }],
  });
  // A later unpaid sale of 200 to the overpaying customer: the 50 over is set against it.
  doc.sales.push({ customerId: 'C-1', total: 200, paid: 0 });
  assert.deepEqual(openDues(doc).customers[0], { id: 'C-1', name: 'রহিম', due: 150 });
  // Deleting a payment gives its amount back to the balance.
  doc.payments.splice(1, 1);
  assert.equal(openDues(doc).customers[1].due, 500);
  assert.deepEqual(openDues(farm({ customers, suppliers })), { customers: [], suppliers: [] });
});

test('rows name the direction, keep the party copy and show a dash for no note', () => {
  const payments = [
    { id: 'a', date: '2026-09-24', type: 'customer', party: 'রহিম', amount: 200, method: 'ক্যাশ', note: 'আদায়' },
    { id: 'b', date: '2026-09-23', type: 'supplier', party: 'মুছে ফেলা', amount: 50, method: 'ব্যাংক', note: '' },
    { id: 'c', date: '2026-09-22', type: 'refund', party: 'x', amount: 1, method: 'অন্যান্য' }, // from an old backup
  ];
  assert.deepEqual(
    paymentRows(farm({ payments })).map((r) => [r.id, r.kind, r.party, r.note]),
    [
      ['a', 'ক্রেতার কাছ থেকে', 'রহিম', 'আদায়'],
      ['b', 'সাপ্লায়ারকে', 'মুছে ফেলা', '—'],
      ['c', 'সাপ্লায়ারকে', 'x', '—'],
    ],
  );
});
