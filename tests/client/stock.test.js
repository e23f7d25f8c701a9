import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  purchaseDefaults,
  purchaseRecord,
  recentLines,
  useDefaults,
  useFits,
  useRecord,
} from '../../client/logic/stock.js';
import { FEED } from '../../client/logic/feed.js';
import { MEDICINE } from '../../client/logic/medicine.js';
import { farm, formOf } from './farm-fixture.js';

const STORES = [
  ['feed', FEED],
  ['medicine', MEDICINE],
];

// Item A has 0 left after use U1 drew its 100; item B has 30. U0 was stored while no items existed.
function drawnFarm(store) {
  return farm({
    [store.items]: [
      { id: 'A', name: 'এ', openingStock: 100 },
      { id: 'B', name: 'বি', openingStock: 20 },
    ],
    [store.purchases]: [{ id: 'P1', [store.itemId]: 'B', quantity: 10 }],
    [store.uses]: [{ id: 'U1', [store.itemId]: 'A', quantity: 100 }],
  });
}

test('a use fits the stock of its item; an edit on the same item gets its own quantity back', () => {
  for (const [name, store] of STORES) {
    const doc = drawnFarm(store);
    const [u1] = doc[store.uses];
    const gone = { id: 'U9', [store.itemId]: 'Z', quantity: 50 }; // its item was deleted
    for (const [what, old, itemId, quantity, want] of [
      ['a new use of all that is left', undefined, 'B', 30, true],
      ['a new use of one more', undefined, 'B', 31, false],
      ['a new use from an empty item', undefined, 'A', 1, false],
      ['the edit keeps its quantity', u1, 'A', 100, true],
      ['the edit takes one more', u1, 'A', 101, false],
      ['the edit moved to B takes B’s stock', u1, 'B', 30, true],
      ['the edit moved to B takes one more', u1, 'B', 31, false],
      ['an edit on an item no longer there', gone, 'Z', 1, false],
      ['a negative use always fits', undefined, 'A', -5, true],
    ]) {
      assert.equal(useFits(doc, store, old, { [store.itemId]: itemId, quantity }), want, `${name}: ${what}`);
    }
  }
});

test('with no items only a use of 0 or less can be saved, and it keeps an empty item name', () => {
  for (const [name, store] of STORES) {
    const doc = farm();
    for (const [quantity, want] of [
      ['0', true],
      ['-2', true],
      ['0.01', false],
    ]) {
      // A select without options is left out of the form's values.
      const rec = useRecord(doc, store, undefined, formOf({ date: '2026-09-24', quantity }), 'U-new');
      assert.deepEqual([rec[store.itemId], rec[store.itemName]], ['', ''], name);
      assert.equal(useFits(doc, store, undefined, rec), want, `${name}: ${quantity}`);
    }
  }
});

test('purchase and use defaults start from today and the first item, supplier and batch, or nothing', () => {
  const doc = farm({
    feeds: [
      { id: 'F-2', name: 'দুই' },
      { id: 'F-1', name: 'এক' },
    ],
    suppliers: [{ id: 'SP-4', name: 'নূর' }],
    batches: [{ id: 'B-3', batchNo: 'BR-3' }],
  });
  assert.deepEqual(purchaseDefaults(doc, FEED, '2026-09-24'), {
    date: '2026-09-24',
    feedId: 'F-2',
    feed: 'দুই',
    supplierId: 'SP-4',
    supplier: 'নূর',
    quantity: 0,
    rate: 0,
    total: 0,
    paid: 0,
    note: '',
  });
  assert.deepEqual(useDefaults(doc, MEDICINE, '2026-09-24'), {
    date: '2026-09-24',
    batchId: 'B-3',
    batch: 'BR-3',
    medicineId: '',
    medicine: '',
    quantity: 0,
    reason: '',
    doctor: '',
    note: '',
  });
});

test('a purchase stores quantity × rate and copies the item and supplier names, empty when they are gone', () => {
  for (const [name, store] of STORES) {
    const doc = farm({
      [store.items]: [{ id: 'I1', name: 'স্টার্টার' }],
      suppliers: [{ id: 'SP1', name: 'নূর এজেন্সি' }],
    });
    const old = { id: 'P-7', [store.itemId]: 'gone', [store.itemName]: 'পুরনো' };
    const values = {
      date: '2026-09-24',
      [store.itemId]: 'I1',
      supplierId: 'SP1',
      quantity: '12.5',
      rate: '60',
      paid: '',
      note: ' x ',
    };
    assert.deepEqual(
      purchaseRecord(doc, store, old, formOf(values), 'P-7'),
      {
        ...values,
        id: 'P-7',
        [store.itemName]: 'স্টার্টার',
        supplier: 'নূর এজেন্সি',
        quantity: 12.5,
        rate: 60,
        total: 750,
        paid: 0,
      },
      name,
    );
    const elsewhere = formOf({ ...values, [store.itemId]: 'I9', supplierId: 'SP9' });
    const orphan = purchaseRecord(doc, store, undefined, elsewhere, 'P-8');
    assert.deepEqual([orphan[store.itemName], orphan.supplier, orphan.id], ['', '', 'P-8'], name);
  }
});

test('a use copies the batch number and item name and keeps its own text fields', () => {
  const doc = farm({
    medicines: [{ id: 'M1', name: 'ND ভ্যাকসিন' }],
    batches: [{ id: 'B1', batchNo: 'BR-1' }],
  });
  const old = { id: 'T-3', batchId: 'B1', batch: 'old', medicineId: 'M1', quantity: 5 };
  const values = {
    date: '2026-09-24',
    batchId: 'B1',
    medicineId: 'M1',
    quantity: '500',
    reason: 'রুটিন',
    doctor: 'ডা. করিম',
    note: '',
  };
  assert.deepEqual(useRecord(doc, MEDICINE, old, formOf(values), 'T-3'), {
    ...values,
    id: 'T-3',
    batch: 'BR-1',
    medicine: 'ND ভ্যাকসিন',
    quantity: 500,
  });
  const unknown = formOf({ date: '2026-09-24', batchId: 'B9', feedId: 'F9', quantity: '' });
  const fresh = useRecord(doc, FEED, undefined, unknown, 'FU-1');
  assert.deepEqual(fresh, {
    id: 'FU-1',
    date: '2026-09-24',
    batchId: 'B9',
    batch: '',
    feedId: 'F9',
    feed: '',
    quantity: 0,
    note: '',
  });
});

test('a recent list holds the first eight records only', () => {
  const list = Array.from({ length: 12 }, (_, i) => ({ id: `R${i}` }));
  let made = 0;
  const lines = recentLines(list, (r) => {
    made += 1;
    return { left: [r.id], right: '' };
  });
  assert.deepEqual(lines.map((l) => l.id), ['R0', 'R1', 'R2', 'R3', 'R4', 'R5', 'R6', 'R7']);
  assert.equal(made, 8); // the older records are never looked at
  const short = recentLines(list.slice(0, 3), (r) => ({ left: [], right: r.id }));
  assert.deepEqual(short.map((l) => l.right), ['R0', 'R1', 'R2']);
});
