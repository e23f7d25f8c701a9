import { test } from 'node:test';
import assert from 'node:assert/strict';
import { seed } from '../../client/logic/demo.js';
import { dashboardFigures } from '../../client/logic/dashboard.js';
import { batchPerformance, reportFigures } from '../../client/logic/reports.js';
import { farm, batch, daily } from './farm-fixture.js';

const DAY = '2026-09-24';

test('report figures and batch rows on the demo farm', () => {
  const doc = seed();
  const f = reportFigures(doc);
  assert.deepEqual(f, {
    sales: 12000,
    chickCost: 146000,
    feedCost: 102700, // bought, not used
    medicineCost: 2650,
    otherCosts: 2650,
    net: -242000,
    eggStock: 821,
    customerDues: 400,
    supplierDues: 48700,
    feedStock: 1820,
    birds: 1772,
  });
  assert.equal(f.net, dashboardFigures(doc, DAY).result);
  assert.deepEqual(
    batchPerformance(doc, DAY).map((r) => [r.batchNo, r.type, r.days, r.initialBirds, r.birds, r.deaths, r.rate, r.feedUsed, r.eggs, r.sales]),
    [
      ['BR-2609-A', 'ব্রয়লার', 23, 1000, 973, 6, '0.60', 620, 0, 8400],
      ['LY-2607-A', 'লেয়ার', 76, 800, 799, 1, '0.13', 710, 1121, 3600],
    ],
  );
});

test('an empty farm gives zeros and no batch row', () => {
  const f = reportFigures(farm());
  for (const [key, value] of Object.entries(f)) assert.equal(value, 0, key);
  assert.deepEqual(batchPerformance(farm(), DAY), []);
});

test('batch rows: rates without placed birds, future starts, finished batches and unlinked records', () => {
  const noBirds = batch('SH1', 0);
  const missingBirds = batch('SH1', undefined);
  const future = batch('SH1', 200, 'চলমান', { startDate: '2026-10-01' });
  const done = batch('SH1', 500, 'শেষ');
  const doc = farm({
    batches: [noBirds, missingBirds, future, done],
    daily: [
      daily(noBirds.id, DAY, 3),
      daily(missingBirds.id, DAY, 2),
      // Culls lower the live birds but are not deaths; the daily feed weight is not feed drawn.
      { ...daily(done.id, DAY, 10, 5), feedKg: 70 },
    ],
    feedUsage: [
      { id: 'U1', batchId: done.id, feedId: 'F1', quantity: 40 },
      { id: 'U2', batchId: done.id, feedId: 'F2', quantity: 2.5 }, // another item, another unit: added as it is
    ],
    eggs: [{ id: 'E1', batchId: done.id, saleable: 90 }],
    sales: [
      { id: 'S1', batchId: done.id, category: 'ডিম', quantity: 30, total: 360 },
      { id: 'S2', batchId: done.id, category: 'মুরগীর মাংস', quantity: 5, total: 1500 },
      { id: 'S3', batchId: done.id, category: 'লাইভ মুরগী', quantity: 20, total: 8000 },
      { id: 'S4', batchId: '', category: 'বর্জ্য/লিটার', quantity: 1, total: 700 }, // no batch
      { id: 'S5', batchId: 'B-gone', category: 'অন্যান্য', quantity: 1, total: 50 }, // a deleted batch
    ],
  });
  const rows = batchPerformance(doc, DAY);
  assert.deepEqual(
    rows.map((r) => [r.id, r.days, r.birds, r.deaths, r.rate]),
    [
      [noBirds.id, 23, 0, 3, '0.00'],
      [missingBirds.id, 23, 0, 2, '0.00'],
      [future.id, 0, 200, 0, '0.00'],
      [done.id, 23, 465, 10, '2.00'], // 500 − 10 − 5 − 20 live birds sold
    ],
  );
  const finished = rows[3];
  assert.deepEqual([finished.feedUsed, finished.eggs, finished.sales], [42.5, 90, 9860]);
  const f = reportFigures(doc);
  assert.equal(f.sales, 9860 + 700 + 50); // every sale counts in the total, linked or not
  assert.equal(f.birds, 200 + 465); // the finished batch's birds count here, unlike on the dashboard
  assert.equal(dashboardFigures(doc, DAY).birds, 200);
  assert.equal(f.eggStock, 60);
});

test('dues add up over every party and never go below zero each', () => {
  const doc = farm({
    customers: [{ id: 'C1' }, { id: 'C2' }],
    suppliers: [{ id: 'P1' }, { id: 'P2' }],
    sales: [
      { id: 'S1', customerId: 'C1', total: 1000, paid: 200 },
      { id: 'S2', customerId: 'C2', total: 500, paid: 500 },
    ],
    feedPurchases: [{ id: 'FP1', supplierId: 'P1', total: 3000, paid: 1000 }],
    chickPurchases: [{ id: 'CP1', supplierId: 'P2', total: 900, paid: 0 }],
    payments: [
      { id: 'Y1', type: 'customer', partyId: 'C2', amount: 300 }, // overpaid: 0, not −300
      { id: 'Y2', type: 'supplier', partyId: 'P1', amount: 500 },
      { id: 'Y3', type: 'supplier', partyId: 'P2', amount: 1000 }, // overpaid: 0, not −100
    ],
  });
  const f = reportFigures(doc);
  assert.deepEqual([f.customerDues, f.supplierDues], [800, 1500]);
  assert.deepEqual([f.chickCost, f.feedCost], [900, 3000]); // full totals, paid or not
});
