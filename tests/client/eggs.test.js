import { test } from 'node:test';
import assert from 'node:assert/strict';
import { eggDefaults, eggFigures, eggRecord, eggRow, eggRows, layerBatchId } from '../../client/logic/eggs.js';
import { farmFigures } from '../../client/logic/derived.js';
import { farm, batch, daily, formOf } from './farm-fixture.js';

const egg = (id, batchId, saleable, extra = {}) => ({ id, date: '2026-09-24', batchId, batch: 'LY', total: saleable, broken: 0, saleable, ...extra });

test('a saved record stores the saleable eggs, never below 0, and the batch number', () => {
  const layers = batch('SH2', 800, 'চলমান', { type: 'লেয়ার' });
  const doc = farm({ batches: [layers] });
  for (const [total, broken, saleable] of [
    ['575', '6', 569],
    ['10', '12', 0],
    ['', '', 0],
    ['100.5', '0.5', 100],
  ]) {
    const values = { date: '2026-09-24', batchId: layers.id, total, broken, note: '' };
    assert.equal(eggRecord(doc, undefined, formOf(values), 'E-1').saleable, saleable, `${total} − ${broken}`);
  }
  const values = { date: '2026-09-24', batchId: layers.id, total: '575', broken: '6', note: 'সকাল' };
  assert.deepEqual(Object.entries(eggRecord(doc, undefined, formOf(values), 'E-new')), [
    ['id', 'E-new'],
    ['date', '2026-09-24'],
    ['batchId', layers.id],
    ['batch', layers.batchNo],
    ['total', 575],
    ['broken', 6],
    ['saleable', 569],
    ['note', 'সকাল'],
  ]);
});

test('an edit works the saleable eggs out afresh; the batch copy is empty when the batch is gone', () => {
  const old = { ...egg('E-1', 'B-gone', 552), batch: 'LY-OLD' };
  const rec = eggRecord(farm(), old, formOf({ date: '2026-09-25', batchId: 'B-gone', total: '30', broken: '31', note: '' }), 'E-1');
  assert.deepEqual(rec, { ...old, date: '2026-09-25', batch: '', total: 30, broken: 31, saleable: 0, note: '' });
});

test('the rate is saleable eggs over the batch\'s live birds now, one decimal, 0.0% without birds', () => {
  const layers = batch('SH2', 800);
  const thinned = batch('SH2', 800);
  const empty = batch('SH2', 0);
  const doc = farm({
    batches: [layers, thinned, empty],
    // Deaths and culls recorded after the eggs still change the old record's rate.
    daily: [daily(thinned.id, '2026-09-25', 6, 4)],
  });
  const want = [
    [egg('a', layers.id, 552, { note: 'সকাল' }), '69.0%'],
    [egg('b', thinned.id, 552), '69.9%'], // 552 of 790
    [egg('c', empty.id, 552), '0.0%'],
    [egg('d', 'B-deleted', 552), '0.0%'],
    [egg('e', layers.id, 0), '0.0%'],
    [egg('f', layers.id, 1), '0.1%'],
  ];
  doc.eggs = want.map(([e]) => e);
  const rows = eggRows(doc);
  assert.deepEqual(
    rows.map((r) => [r.id, r.rate]),
    want.map(([e, rate]) => [e.id, rate]),
  );
  assert.deepEqual([rows[0].note, rows[1].note], ['সকাল', '—']);
});

test('a row made after the farm changed shows the rate of the moment its list was drawn', () => {
  const layers = batch('SH2', 800);
  const doc = farm({ batches: [layers], eggs: [egg('a', layers.id, 552)] });
  const fig = farmFigures(doc);
  const row = eggRow(doc, fig);
  doc.daily.push(daily(layers.id, '2026-09-25', 6, 4));
  fig.forget('daily');
  assert.deepEqual([row(doc.eggs[0]).rate, eggRows(doc, fig)[0].rate], ['69.0%', '69.9%']);
});

test('produced, sold and stock: the stock never goes below 0', () => {
  const sold = [
    { id: 'S-1', category: 'ডিম', quantity: 300 },
    { id: 'S-2', category: 'লাইভ মুরগী', quantity: 20 },
  ];
  const doc = farm({ eggs: [egg('a', 'B', 552), egg('b', 'B', 577)], sales: sold });
  assert.deepEqual(eggFigures(doc), { produced: 1129, sold: 300, stock: 829, records: 2 });
  const lowered = farm({ eggs: [egg('a', 'B', 200)], sales: sold });
  assert.deepEqual(eggFigures(lowered), { produced: 200, sold: 300, stock: 0, records: 1 });
  assert.deepEqual(eggFigures(farm()), { produced: 0, sold: 0, stock: 0, records: 0 });
});

test('a new record proposes the first layer batch, else the first batch, else none', () => {
  const broiler = batch('SH1', 1, 'চলমান', { type: 'ব্রয়লার' });
  const oldLayers = batch('SH2', 1, 'শেষ', { type: 'লেয়ার' });
  const layers = batch('SH2', 1, 'চলমান', { type: 'লেয়ার' });
  const almost = batch('SH2', 1, 'চলমান', { type: 'লেয়ার ' });
  for (const [name, batches, want] of [
    ['layers after a broiler batch, finished or not', [broiler, oldLayers, layers], oldLayers.id],
    ['broilers only', [broiler, almost], broiler.id],
    ['no batch', [], ''],
  ]) {
    assert.equal(layerBatchId(farm({ batches })), want, name);
  }
  assert.deepEqual(eggDefaults(farm({ batches: [broiler, layers] }), '2026-09-24'), {
    date: '2026-09-24',
    batchId: layers.id,
    total: 0,
    broken: 0,
    note: '',
  });
});
