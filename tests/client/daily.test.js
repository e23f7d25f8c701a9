import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dailyDefaults, dailyRecord, dailyRows, mortalityTag } from '../../client/logic/daily.js';
import { farm, batch, formOf } from './farm-fixture.js';

test('an entry is red at or above the alert limit and green below it', () => {
  for (const [mortality, limit, want] of [
    [3, 3, 'bad'],
    [2, 3, 'ok'],
    [2.5, 3, 'ok'],
    [4, 3, 'bad'],
    [0, 0, 'bad'], // a limit of 0 flags every entry
    ['', 0, 'bad'],
    ['3', '3', 'bad'], // stored as text
    [0, '', 'bad'], // a cleared limit reads as 0
    [-1, 0, 'ok'],
  ]) {
    assert.equal(mortalityTag(mortality, limit), want, `${mortality} against ${limit}`);
  }
});

test('rows keep stored order and the stored batch, tag by the farm\'s limit and show a dash for no note', () => {
  const list = [
    { id: 'D-2', date: '2026-09-24', batchId: 'B-gone', batch: 'BR-1', mortality: 5, cull: 0, note: 'ঝিমানো' },
    { id: 'D-1', date: '2026-09-24', batchId: 'B-gone', batch: 'BR-1', mortality: 4, cull: 1, note: '' },
    { id: 'D-0', date: '', batchId: 'B-2', batch: 'LY-1', mortality: 0 },
  ];
  const rows = dailyRows(farm({ daily: list }, { mortalityAlert: 5 }));
  assert.deepEqual(
    rows.map((r) => [r.id, r.batch, r.tag, r.note]),
    [
      ['D-2', 'BR-1', 'bad', 'ঝিমানো'],
      ['D-1', 'BR-1', 'ok', '—'], // per entry, not per day: 4 + 5 on the same day does not make this one red
      ['D-0', 'LY-1', 'ok', '—'],
    ],
  );
});

test('a saved entry converts every figure and copies the batch number, empty when the batch is gone', () => {
  const flock = batch('SH1', 1000);
  const doc = farm({ batches: [flock] });
  const values = { date: '2026-09-24', batchId: flock.id, mortality: '2', cull: '', avgWeight: '1.24', feedKg: '98', waterLitres: '190.5', temp: '-1', note: 'স্বাভাবিক' };
  assert.deepEqual(Object.entries(dailyRecord(doc, undefined, formOf(values), 'D-new')), [
    ['id', 'D-new'],
    ['date', '2026-09-24'],
    ['batchId', flock.id],
    ['batch', flock.batchNo],
    ['mortality', 2],
    ['cull', 0],
    ['avgWeight', 1.24],
    ['feedKg', 98],
    ['waterLitres', 190.5],
    ['temp', -1],
    ['note', 'স্বাভাবিক'],
  ]);
  const old = { id: 'D-1', date: '2026-09-23', batchId: 'B-gone', batch: 'OLD', mortality: 4 };
  const edited = dailyRecord(doc, old, formOf({ ...values, batchId: 'B-gone', date: '' }), 'D-1');
  assert.deepEqual([edited.id, edited.batchId, edited.batch, edited.date], ['D-1', 'B-gone', '', '']);
});

test('a new entry proposes today, the first batch or none, nothing lost and 28 °C', () => {
  const first = batch('SH1', 100);
  assert.deepEqual(dailyDefaults(farm({ batches: [first, batch('SH1', 5)] }), '2026-09-24'), {
    date: '2026-09-24',
    batchId: first.id,
    mortality: 0,
    cull: 0,
    avgWeight: 0,
    feedKg: 0,
    waterLitres: 0,
    temp: 28,
    note: '',
  });
  assert.equal(dailyDefaults(farm(), '2026-09-24').batchId, '');
});
