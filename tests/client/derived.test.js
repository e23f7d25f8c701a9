import { test } from 'node:test';
import assert from 'node:assert/strict';
import { normalize } from '../../client/logic/document.js';
import { seed } from '../../client/logic/demo.js';
import { farmFigures } from '../../client/logic/derived.js';

// Each lookup makes the figures afresh, as a page does after every change.
const ask = (name) => (doc, ...args) => farmFigures(doc)[name](...args);
const [batchBirds, batchMortality, feedStock, medicineStock, customerDue, supplierGross, supplierDue] = [
  'batchBirds',
  'batchMortality',
  'feedStock',
  'medicineStock',
  'customerDue',
  'supplierGross',
  'supplierDue',
].map(ask);
const [eggStock, isFeedLow, isMedicineLow] = ['eggStock', 'isFeedLow', 'isMedicineLow'].map(ask);

// A farm holding only the given collections (the rest empty, demo settings).
const farm = (parts) => normalize({ ...parts });
const LIVE = 'লাইভ মুরগী';
const EGGS = 'ডিম';

test('figures of the demo farm', () => {
  const doc = seed();
  for (const [name, got, want] of [
    ['batchBirds B-1', batchBirds(doc, 'B-1'), 973], // 1000 − 4 − 0 − 2 − 1 − 20 sold live
    ['batchBirds B-2', batchBirds(doc, 'B-2'), 799], // egg sales leave the birds alone
    ['batchMortality B-1', batchMortality(doc, 'B-1'), 6],
    ['batchMortality B-2', batchMortality(doc, 'B-2'), 1],
    ['eggStock', eggStock(doc), 821], // 552 + 569 − 300
    ['feedStock F-1', feedStock(doc, 'F-1'), 680],
    ['feedStock F-2', feedStock(doc, 'F-2'), 350],
    ['feedStock F-3', feedStock(doc, 'F-3'), 790],
    ['medicineStock M-1', medicineStock(doc, 'M-1'), 1780],
    ['medicineStock M-2', medicineStock(doc, 'M-2'), 1220],
    ['customerDue C-1', customerDue(doc, 'C-1'), 400], // 3600 − 3000 − 200
    ['customerDue C-2', customerDue(doc, 'C-2'), 0],
    ['supplierGross SP-1', supplierGross(doc, 'SP-1'), 36000],
    ['supplierGross SP-2', supplierGross(doc, 'SP-2'), 12700],
    ['supplierGross SP-3', supplierGross(doc, 'SP-3'), 0],
    ['supplierDue SP-1', supplierDue(doc, 'SP-1'), 36000],
    ['supplierDue SP-2', supplierDue(doc, 'SP-2'), 12700],
    ['supplierDue SP-3', supplierDue(doc, 'SP-3'), 0],
  ]) {
    assert.equal(got, want, name);
  }
});

test('ids that name no record give 0, except mortality, which needs no batch', () => {
  const doc = seed();
  doc.batches = doc.batches.filter((b) => b.id !== 'B-1'); // deleting leaves its records behind
  doc.feeds = [];
  doc.medicines = [];
  assert.equal(batchBirds(doc, 'B-1'), 0);
  assert.equal(batchMortality(doc, 'B-1'), 6);
  assert.equal(feedStock(doc, 'F-1'), 0);
  assert.equal(medicineStock(doc, 'M-1'), 0);
  for (const f of [customerDue, supplierGross, supplierDue]) assert.equal(f(doc, 'nobody'), 0);
});

test('live birds: which sales and daily records count', () => {
  const batches = [{ id: 'B', initialBirds: 100 }];
  for (const [name, daily, sales, want] of [
    ['deaths and culls both count', [{ batchId: 'B', mortality: 3, cull: 2 }], [], 95],
    ['a record lacking cull contributes nothing', [{ batchId: 'B', mortality: 3 }], [], 100],
    ['another batch does not count', [{ batchId: 'X', mortality: 3, cull: 0 }], [], 100],
    ['live sales of the batch count', [], [{ batchId: 'B', category: LIVE, quantity: 10 }], 90],
    ['live sales of another batch do not', [], [{ batchId: 'X', category: LIVE, quantity: 10 }], 100],
    ['egg and meat sales do not', [], [
      { batchId: 'B', category: EGGS, quantity: 10 },
      { batchId: 'B', category: 'মুরগীর মাংস', quantity: 10 },
    ], 100],
    ['never below 0', [{ batchId: 'B', mortality: 90, cull: 0 }], [{ batchId: 'B', category: LIVE, quantity: 30 }], 0],
  ]) {
    assert.equal(batchBirds(farm({ batches, daily, sales }), 'B'), want, name);
  }
  assert.equal(batchMortality(farm({ daily: [{ batchId: 'B', mortality: 3 }, { batchId: 'B', cull: 4 }] }), 'B'), 3);
});

test('stocks may go negative and read missing quantities as 0', () => {
  const doc = farm({
    feeds: [{ id: 'F', openingStock: 10 }],
    feedPurchases: [{ feedId: 'F', quantity: 5 }, { feedId: 'F' }],
    feedUsage: [{ feedId: 'F', quantity: 40 }, { feedId: 'G', quantity: 1 }],
    medicines: [{ id: 'M', openingStock: '' }],
    medicinePurchases: [{ medicineId: 'M', quantity: 2.5 }],
    treatments: [{ medicineId: 'M', quantity: 1 }],
  });
  assert.equal(feedStock(doc, 'F'), -25);
  assert.equal(medicineStock(doc, 'M'), 1.5);
});

test('customer dues: unpaid sales less the customer\'s own payments, never negative', () => {
  const sales = [
    { customerId: 'C', total: 1000, paid: 400 },
    { customerId: 'C', total: 500 }, // lacks paid: contributes nothing
    { customerId: 'D', total: 900, paid: 0 },
  ];
  for (const [name, payments, want] of [
    ['no payments', [], 600],
    ['a payment from the customer', [{ type: 'customer', partyId: 'C', amount: 250 }], 350],
    ['a supplier payment under the same id', [{ type: 'supplier', partyId: 'C', amount: 250 }], 600],
    ['more paid than owed', [{ type: 'customer', partyId: 'C', amount: 5000 }], 0],
  ]) {
    assert.equal(customerDue(farm({ sales, payments }), 'C'), want, name);
  }
});

test('supplier dues: all three kinds of purchase, less supplier payments', () => {
  const doc = farm({
    chickPurchases: [{ supplierId: 'S', total: 1000, paid: 200 }],
    feedPurchases: [{ supplierId: 'S', total: 300, paid: 100 }, { supplierId: 'T', total: 50, paid: 0 }],
    medicinePurchases: [{ supplierId: 'S', total: 80, paid: 30 }, { supplierId: 'S', paid: 30 }],
    payments: [
      { type: 'supplier', partyId: 'S', amount: 400 },
      { type: 'customer', partyId: 'S', amount: 1000 },
    ],
  });
  assert.equal(supplierGross(doc, 'S'), 1050);
  assert.equal(supplierDue(doc, 'S'), 650);

  const overpaid = farm({
    chickPurchases: [{ supplierId: 'S', total: 100, paid: 300 }],
    payments: [{ type: 'supplier', partyId: 'S', amount: 50 }],
  });
  assert.equal(supplierGross(overpaid, 'S'), -200);
  assert.equal(supplierDue(overpaid, 'S'), 0);
});

test('egg stock: every egg sale counts, whatever its batch, and the stock never goes negative', () => {
  const eggs = [{ batchId: 'B', saleable: 100 }, { batchId: 'C', saleable: 50 }, { batchId: 'B' }];
  for (const [name, sales, want] of [
    ['nothing sold', [], 150],
    ['egg sales of any batch or none', [
      { batchId: 'C', category: EGGS, quantity: 30 },
      { batchId: '', category: EGGS, quantity: 20 },
    ], 100],
    ['other categories', [{ batchId: 'B', category: LIVE, quantity: 30 }], 150],
    ['more sold than collected', [{ category: EGGS, quantity: 999 }], 0],
  ]) {
    assert.equal(eggStock(farm({ eggs, sales })), want, name);
  }
});

test('low stock uses the item\'s own limit, or the farm\'s when that is 0 or empty', () => {
  for (const [name, minStock, opening, want] of [
    ['own limit, above it', 20, 21, false],
    ['own limit, at it', 20, 20, true],
    ['limit 0 falls back to lowFeed 100', 0, 100, true],
    ['empty limit falls back to lowFeed 100', '', 101, false],
  ]) {
    const feed = { id: 'F', openingStock: opening, minStock };
    assert.equal(isFeedLow(farm({ feeds: [feed] }), feed), want, name);
  }
  const medicine = { id: 'M', openingStock: 10, minStock: 0 };
  assert.equal(isMedicineLow(farm({ medicines: [medicine] }), medicine), true); // lowMedicine 10
  medicine.openingStock = 11;
  assert.equal(isMedicineLow(farm({ medicines: [medicine] }), medicine), false);
});

test('per-batch sums for the batch table: feed drawn, saleable eggs and sales of every category', () => {
  const fig = farmFigures(
    farm({
      feedUsage: [
        { batchId: 'B', quantity: 100 },
        { batchId: 'B', quantity: 20.5 },
        { batchId: 'C', quantity: 7 },
      ],
      eggs: [{ batchId: 'B', saleable: 300 }, { batchId: 'B' }, { batchId: 'C', saleable: 5 }],
      sales: [
        { batchId: 'B', category: EGGS, total: 3600 },
        { batchId: 'B', category: 'মুরগীর মাংস', total: 500 },
        { batchId: '', category: LIVE, total: 900 }, // no batch: in no batch's sum
      ],
    }),
  );
  assert.deepEqual(
    ['B', 'C', 'nobody'].map((id) => [fig.feedUsedBy(id), fig.eggsOf(id), fig.salesOf(id)]),
    [
      [120.5, 300, 4100],
      [7, 5, 0],
      [0, 0, 0],
    ],
  );
});
