import { test } from 'node:test';
import assert from 'node:assert/strict';
import { seed } from '../../client/logic/demo.js';
import { fmtDate } from '../../client/logic/format.js';
import {
  feedCards,
  feedItemDefaults,
  feedItemRecord,
  feedPurchaseLines,
  feedUseLines,
} from '../../client/logic/feed.js';
import { farm, formOf } from './farm-fixture.js';

test('a feed card shows the stock in the item’s unit and its low limit', () => {
  const doc = farm({
    feeds: [{ id: 'F1', name: 'স্টার্টার', brand: 'ACI', unit: 'বস্তা', openingStock: 500, minStock: 120 }],
    feedPurchases: [
      { id: 'P1', feedId: 'F1', quantity: 300 },
      { id: 'P2', feedId: 'F1', quantity: 500 },
    ],
    feedUsage: [{ id: 'U1', feedId: 'F1', quantity: 620 }],
  });
  assert.deepEqual(feedCards(doc), [
    { id: 'F1', name: 'স্টার্টার', sub: 'ACI · বস্তা', stock: '৬৮০ বস্তা', limit: 'Low limit ১২০', low: false },
  ]);
});

test('a feed item is low at its limit, not one above; a limit of 0 or none is the farm’s', () => {
  for (const [what, openingStock, minStock, want] of [
    ['at its own limit', 120, 120, [true, 'Low limit ১২০']],
    ['one above its own limit', 121, 120, [false, 'Low limit ১২০']],
    ['limit 0, at the farm’s', 75, 0, [true, 'Low limit ৭৫']],
    ['limit 0, one above the farm’s', 76, 0, [false, 'Low limit ৭৫']],
    ['no limit, below the farm’s', -3, '', [true, 'Low limit ৭৫']],
  ]) {
    const doc = farm({ feeds: [{ id: 'F1', name: 'x', unit: 'কেজি', openingStock, minStock }] }, { lowFeed: 75 });
    const [card] = feedCards(doc);
    assert.deepEqual([card.low, card.limit], want, what);
  }
  const [bare] = feedCards(farm({ feeds: [{ id: 'F1', name: 'x' }] }));
  assert.deepEqual([bare.sub, bare.stock], [' · ', '০ ']);
});

test('the recent feed lists show the newest eight in kilograms, purchases with their total', () => {
  const doc = seed();
  const older = (i) => ({ id: `FP-old${i}`, date: '2026-01-01', feed: 'পুরনো', quantity: 1, total: 1 });
  doc.feedPurchases.push(...Array.from({ length: 7 }, (_, i) => older(i)));
  const purchases = feedPurchaseLines(doc);
  assert.equal(purchases.length, 8);
  assert.deepEqual(purchases[0], {
    id: 'FP-1',
    left: [fmtDate('2026-09-02'), 'ব্রয়লার স্টার্টার', '৮০০ কেজি'],
    right: '৳ ৪৯,৬০০',
  });
  assert.equal(purchases[7].id, 'FP-old5');
  assert.deepEqual(feedUseLines(doc)[1], {
    id: 'FU-2',
    left: [fmtDate('2026-09-20'), 'LY-2607-A', 'লেয়ার ফিড'],
    right: '৭১০ কেজি',
  });
});

test('a feed item reads its numbers with num and keeps its texts as typed', () => {
  const old = {
    id: 'F-1',
    name: 'পুরনো',
    brand: 'CP',
    unit: 'কেজি',
    openingStock: 5,
    minStock: 9,
    note: '',
  };
  const values = { name: ' গ্রোয়ার ', brand: '', unit: 'টন', openingStock: '2.5', minStock: '', note: 'n' };
  assert.deepEqual(feedItemRecord(old, formOf(values), 'F-1'), {
    ...values,
    id: 'F-1',
    openingStock: 2.5,
    minStock: 0,
  });
  const fresh = feedItemRecord(undefined, formOf(feedItemDefaults()), 'F-new');
  assert.deepEqual(fresh, { id: 'F-new', name: '', brand: '', unit: 'কেজি', openingStock: 0, minStock: 100, note: '' });
});
