import { test } from 'node:test';
import assert from 'node:assert/strict';
import { seed } from '../../client/logic/demo.js';
import { batchCard, batchDefaults, batchRecord, BATCH_PLACEHOLDER_PHOTO } from '../../client/logic/batches.js';
import { BATCH_FINISHED, BATCH_STATUSES } from '../../client/logic/document.js';
import { farm, batch, daily, formOf } from './farm-fixture.js';

test('batchCard figures on the demo farm', () => {
  const doc = seed();
  const card = batchCard(doc, doc.batches[0], '2026-09-24');
  assert.deepEqual(
    { live: card.live, deaths: card.deaths, rate: card.rate, age: card.age, tag: card.tag, finished: card.finished },
    { live: 973, deaths: 6, rate: '0.60', age: 23, tag: 'ok', finished: false },
  );
  assert.equal(card.photo, BATCH_PLACEHOLDER_PHOTO);
});

test('batchCard edge cases: no birds, future or missing start, finished, stored photo, overdrawn birds', () => {
  const zero = batch('SH1', 0);
  const future = batch('SH1', 100, 'চলমান', { startDate: '2026-10-01' });
  const undated = batch('SH1', 100, 'চলমান', { startDate: '' });
  const done = batch('SH1', 100, 'শেষ', { photo: 'data:image/jpeg;base64,AAAA' });
  const sold = batch('SH1', 1000);
  const doc = farm({
    batches: [zero, future, undated, done, sold],
    daily: [daily(zero.id, '2026-09-02', 3), daily(sold.id, '2026-09-02', 60, 40), daily(sold.id, '2026-09-03', 5)],
    sales: [{ id: 'S1', batchId: sold.id, category: 'লাইভ মুরগী', quantity: 900 }],
  });
  const at = (b) => batchCard(doc, b, '2026-09-24');
  assert.equal(at(zero).rate, '0.00');
  assert.equal(at(future).age, 0);
  assert.equal(at(undated).age, 0);
  assert.deepEqual([at(done).finished, at(done).tag, at(done).live], [true, 'bad', 100]);
  assert.equal(at(done).photo, 'data:image/jpeg;base64,AAAA');
  assert.deepEqual([at(sold).live, at(sold).deaths, at(sold).rate], [0, 65, '6.50']);
});

test('a card is green for a new batch, red only once finished, and amber for any other status', () => {
  const card = (status) => batchCard(farm(), batch('SH1', 100, status), '2026-09-24');
  const fresh = card(batchDefaults(farm()).status);
  assert.deepEqual([fresh.tag, fresh.finished], ['ok', false]);
  for (const status of BATCH_STATUSES.filter((s) => s !== batchDefaults(farm()).status)) {
    const { tag, finished } = card(status);
    assert.deepEqual([tag, finished], status === BATCH_FINISHED ? ['bad', true] : ['warn', false], status);
  }
  // A status the form does not offer, as another program or an old backup may have stored it.
  for (const status of ['শেষ ', '', 'constructor']) {
    assert.deepEqual([card(status).tag, card(status).finished], ['warn', false], status);
  }
});

test('batchDefaults take the first shed, or none', () => {
  const sheds = [
    { id: 'SH-9', name: 'নয়' },
    { id: 'SH-1', name: 'এক' },
  ];
  const d = batchDefaults(farm({ sheds }), '2026-09-24');
  assert.deepEqual([d.shedId, d.shed, d.startDate, d.initialBirds, d.targetDays, d.photo], ['SH-9', 'নয়', '2026-09-24', 500, 35, '']);
  const none = batchDefaults(farm(), '2026-09-24');
  assert.deepEqual([none.shedId, none.shed], ['', '']);
});

test('batchRecord copies the chosen shed name, empty when the shed is gone, and reads the numbers', () => {
  const doc = farm({ sheds: [{ id: 'SH-1', name: 'উত্তর' }] });
  const old = { ...batchDefaults(doc, '2026-09-01'), id: 'B-7', batchNo: 'old', photo: 'data:old' };
  const values = {
    batchNo: 'BR-1 ',
    shedId: 'SH-1',
    type: 'সোনালী',
    breed: 'দেশি',
    startDate: '2026-09-10',
    initialBirds: '750',
    buyRate: '',
    targetDays: '60.5',
    status: 'স্থগিত',
    note: '',
  };
  const rec = batchRecord(doc, old, formOf(values), 'B-7', 'data:old');
  assert.deepEqual(rec, {
    ...values,
    id: 'B-7',
    shed: 'উত্তর',
    initialBirds: 750,
    buyRate: 0,
    targetDays: 60.5,
    photo: 'data:old',
  });
  const gone = batchRecord(doc, old, formOf({ ...values, shedId: 'SH-deleted' }), 'B-7', '');
  assert.deepEqual([gone.shedId, gone.shed, gone.photo], ['SH-deleted', '', '']);
});
