import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chickDefaults, chickRecord, chickRows } from '../../client/logic/chicks.js';
import { farmFigures } from '../../client/logic/derived.js';
import { farm, batch, formOf } from './farm-fixture.js';

const hatchery = { id: 'SP-1', name: 'শ্রীমঙ্গল হ্যাচারি' };

test('a new purchase stores birds × rate as its total, the copies of batch and supplier, and numbers', () => {
  const flock = batch('SH1', 800);
  const doc = farm({ batches: [flock], suppliers: [hatchery] });
  const values = { date: '2026-09-01', batchId: flock.id, supplierId: 'SP-1', birds: '1000', rate: '70', paid: '50000', note: ' ১ দিন ' };
  const rec = chickRecord(doc, undefined, formOf(values), 'CP-new');
  // Exactly the record's fields, in the order a stored purchase lists them.
  assert.deepEqual(Object.entries(rec), [
    ['id', 'CP-new'],
    ['date', '2026-09-01'],
    ['batchId', flock.id],
    ['batch', flock.batchNo],
    ['supplierId', 'SP-1'],
    ['supplier', hatchery.name],
    ['birds', 1000],
    ['rate', 70],
    ['total', 70000],
    ['paid', 50000],
    ['note', ' ১ দিন '],
  ]);
  assert.equal(chickRows(farm({ chickPurchases: [rec] }))[0].due, 20000);
  // The purchase is money owed, not birds: the batch keeps the birds it was placed with.
  assert.equal(farmFigures({ ...doc, chickPurchases: [rec] }).batchBirds(flock.id), 800);

  const blank = chickRecord(doc, undefined, formOf({ ...values, birds: '', rate: '12.5', paid: '' }), 'CP-2');
  assert.deepEqual([blank.birds, blank.total, blank.paid], [0, 0, 0]);
});

test('an edit recomputes the total; the copies are empty when the records are gone', () => {
  const doc = farm({ batches: [], suppliers: [] });
  const old = { id: 'CP-1', date: '2026-07-10', batchId: 'B-gone', batch: 'LY-1', supplierId: 'SP-gone', supplier: 'পুরনো', birds: 800, rate: 95, total: 76000, paid: 60000, note: '' };
  const form = formOf({ date: '2026-07-11', batchId: 'B-gone', supplierId: 'SP-gone', birds: '810', rate: '95', paid: '76950', note: 'x' });
  assert.deepEqual(chickRecord(doc, old, form, 'CP-1'), {
    ...old,
    date: '2026-07-11',
    batch: '',
    supplier: '',
    birds: 810,
    total: 76950,
    paid: 76950,
    note: 'x',
  });
});

test('rows keep stored order and copies, and the due is total − paid, negative when overpaid', () => {
  const purchases = [
    { id: 'a', date: '2026-09-01', batch: 'BR-1', supplier: 'হ্যাচারি', birds: 1000, rate: 70, total: 70000, paid: 50000 },
    { id: 'b', date: '2026-08-01', batch: 'BR-0', supplier: 'অন্য', birds: 100, rate: 50, total: 5000, paid: 6000 },
    { id: 'c', date: '2026-10-01', batch: 'BR-2', supplier: '', birds: 1, rate: 1, total: 1 }, // no paid field
  ];
  // No batch or supplier exists any more: the rows still show what was copied at save.
  const rows = chickRows(farm({ chickPurchases: purchases }));
  assert.deepEqual(
    rows.map((r) => [r.id, r.batch, r.supplier, r.due]),
    [
      ['a', 'BR-1', 'হ্যাচারি', 20000],
      ['b', 'BR-0', 'অন্য', -1000],
      ['c', 'BR-2', '', 1],
    ],
  );
});

test('a new purchase proposes today, the first batch and the first supplier, or none', () => {
  const first = batch('SH1', 100);
  const full = chickDefaults(farm({ batches: [first, batch('SH1', 200)], suppliers: [hatchery, { id: 'SP-2', name: 'ফিড' }] }), '2026-09-24');
  assert.deepEqual(full, { date: '2026-09-24', batchId: first.id, supplierId: 'SP-1', birds: 500, rate: 0, paid: 0, note: '' });
  const none = chickDefaults(farm(), '2026-09-24');
  assert.deepEqual([none.batchId, none.supplierId], ['', '']);
});
