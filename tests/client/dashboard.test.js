import { test } from 'node:test';
import assert from 'node:assert/strict';
import { seed } from '../../client/logic/demo.js';
import { dashboardFigures, dashboardAlerts, footerText, runningBatches, statusFigures } from '../../client/logic/dashboard.js';
import { farm, batch, daily } from './farm-fixture.js';

const DAY = '2026-09-24';

test('dashboard figures on the demo farm', () => {
  const doc = seed();
  assert.deepEqual(dashboardFigures(doc, DAY), {
    birds: 1772, // 973 + 799
    capacity: 2700,
    todayDeaths: 3,
    todayEggs: 569,
    eggStock: 821,
    feedStock: 1820, // 680 + 350 + 790
    lowFeedCount: 0,
    mortalityAlert: true, // 3 deaths against the limit of 3
    sales: 12000,
    salesCount: 2,
    inputCosts: 251350, // chicks 146000 + feed 102700 + medicine 2650
    otherCosts: 2650,
    expenseCount: 2,
    result: -242000,
    customerDues: 400,
    supplierDues: 48700,
  });
  assert.deepEqual(
    runningBatches(doc, DAY).map((b) => [b.batchNo, b.days, b.birds]),
    [
      ['BR-2609-A', 23, 973],
      ['LY-2607-A', 76, 799],
    ],
  );
  assert.deepEqual(dashboardAlerts(doc, DAY), [{ kind: 'mortality', deaths: 3 }]);
});

test('an empty farm shows zeros, no running batch and no alert', () => {
  const f = dashboardFigures(farm(), DAY);
  for (const [key, value] of Object.entries(f)) {
    assert.equal(value, key === 'mortalityAlert' ? false : 0, key);
  }
  assert.deepEqual(runningBatches(farm(), DAY), []);
  assert.deepEqual(dashboardAlerts(farm(), DAY), []);
});

test('a finished batch is left out of the birds and the running list', () => {
  const done = batch('SH1', 400, 'শেষ');
  const live = batch('SH1', 250, 'স্থগিত');
  const doc = farm({ batches: [done, live] });
  assert.equal(statusFigures(doc, DAY).birds, 250);
  assert.deepEqual(
    runningBatches(doc, DAY).map((b) => b.id),
    [live.id],
  );
});

test('only today counts for deaths and eggs, and the mortality limit is inclusive', () => {
  const b = batch('SH1', 100);
  const doc = (limit) =>
    farm(
      {
        batches: [b],
        daily: [daily(b.id, DAY, 2), daily(b.id, '2026-09-23', 9)],
        eggs: [
          { id: 'E1', date: DAY, saleable: 40 },
          { id: 'E2', date: '2026-09-23', saleable: 99 },
        ],
      },
      { mortalityAlert: limit },
    );
  for (const [limit, alert] of [
    [2, true],
    [3, false],
    [0, true],
  ]) {
    const f = dashboardFigures(doc(limit), DAY);
    assert.deepEqual([f.todayDeaths, f.todayEggs, f.mortalityAlert], [2, 40, alert], `limit ${limit}`);
    assert.equal(dashboardAlerts(doc(limit), DAY).length, alert ? 1 : 0, `limit ${limit}`);
  }
  // A zero limit warns even on a day without deaths.
  assert.deepEqual(dashboardAlerts(farm({}, { mortalityAlert: 0 }), DAY), [{ kind: 'mortality', deaths: 0 }]);
});

test('low stock uses the item limit, else the farm limit, and a stock at the limit is low', () => {
  const feeds = [
    { id: 'F1', name: 'স্টার্টার', unit: 'কেজি', openingStock: 100, minStock: 0 }, // farm limit 100: low
    { id: 'F2', name: 'গ্রোয়ার', unit: 'বস্তা', openingStock: 101, minStock: '' }, // 101 > 100
    { id: 'F3', name: 'লেয়ার', unit: 'টন', openingStock: 50, minStock: 50 }, // own limit, equal: low
    { id: 'F4', name: 'প্রি', unit: 'কেজি', openingStock: 60, minStock: 40 },
  ];
  const medicines = [
    { id: 'M1', name: 'ভিটামিন', unit: 'মি.লি.', openingStock: 10, minStock: 0 }, // farm limit 10: low
    { id: 'M2', name: 'ভ্যাকসিন', unit: 'ডোজ', openingStock: 30, minStock: 5 },
  ];
  const doc = farm({ feeds, medicines, feedUsage: [{ id: 'U1', feedId: 'F4', quantity: 25 }] });
  assert.deepEqual(dashboardAlerts(doc, DAY), [
    { kind: 'feed', name: 'স্টার্টার', stock: 100 },
    { kind: 'feed', name: 'লেয়ার', stock: 50 },
    { kind: 'feed', name: 'প্রি', stock: 35 },
    { kind: 'medicine', name: 'ভিটামিন', stock: 10, unit: 'মি.লি.' },
  ]);
  const f = dashboardFigures(doc, DAY);
  assert.equal(f.lowFeedCount, 3);
  assert.equal(f.feedStock, 100 + 101 + 50 + 35); // units are added as they stand
});

test('the estimated result subtracts purchases and expenses from sales', () => {
  const doc = farm({
    sales: [{ id: 'S1', total: 5000 }],
    chickPurchases: [{ id: 'C1', total: 3000 }],
    feedPurchases: [{ id: 'F1', total: 1500 }],
    medicinePurchases: [{ id: 'M1', total: 200 }],
    expenses: [{ id: 'X1', amount: 300 }],
  });
  const f = dashboardFigures(doc, DAY);
  assert.deepEqual([f.inputCosts, f.otherCosts, f.result], [4700, 300, 0]);
});

test('footer text names the storage in capitals and counts in Bengali digits', () => {
  assert.equal(
    footerText('PC Local Database', { birds: 1772, eggStock: 821 }),
    'PC LOCAL DATABASE • ১,৭৭২ মুরগী • ৮২১ ডিম',
  );
  assert.equal(footerText('Browser Local Database', { birds: 0, eggStock: 0 }), 'BROWSER LOCAL DATABASE • ০ মুরগী • ০ ডিম');
});
