import { test } from 'node:test';
import assert from 'node:assert/strict';
import { birdsInShed, shedRows, shedRecord, shedDefaults } from '../../client/logic/sheds.js';
import { farm, batch, daily, formOf } from './farm-fixture.js';

test('birdsInShed counts live birds of the unfinished batches placed in the shed', () => {
  const emptied = batch('SH1', 100);
  for (const [name, batches, extra, want] of [
    ['no batches', [], [], 0],
    ['a running batch here', [batch('SH1', 500)], [], 500],
    ['a finished batch here', [batch('SH1', 500, 'শেষ')], [], 0],
    ['on hold and ready for sale count', [batch('SH1', 200, 'স্থগিত'), batch('SH1', 300, 'বিক্রয়ের জন্য প্রস্তুত')], [], 500],
    ['a batch in another shed', [batch('SH2', 500)], [], 0],
    // More deaths than birds: that batch adds nothing, and takes nothing from the others.
    ['an emptied batch beside a running one', [emptied, batch('SH1', 300)], [daily(emptied.id, '2026-09-02', 150)], 300],
  ]) {
    assert.equal(birdsInShed(farm({ batches, daily: extra }), 'SH1'), want, name);
  }
});

test('shedRows keeps stored order, tags only a shed in use green and shows a dash for no note', () => {
  const sheds = [
    { id: 'a', name: 'উত্তর', status: 'চালু', note: 'ফ্যান নতুন' },
    { id: 'b', name: 'দক্ষিণ', status: 'মেরামত', note: '' },
    { id: 'c', name: 'পূর্ব', status: 'বন্ধ' },
    { id: 'd', name: 'পশ্চিম', status: 'চালু ' }, // not exactly "in use"
  ];
  const rows = shedRows(farm({ sheds, batches: [batch('b', 40)] }));
  assert.deepEqual(
    rows.map((r) => [r.id, r.tag, r.note, r.birds]),
    [
      ['a', 'ok', 'ফ্যান নতুন', 0],
      ['b', 'bad', '—', 40], // a shed under repair still shows its birds
      ['c', 'bad', '—', 0],
      ['d', 'bad', '—', 0],
    ],
  );
});

test('shedRecord keeps texts as typed and reads the capacity as a number', () => {
  const old = { id: 'SH-1', name: 'পুরনো', type: 'লেয়ার', capacity: 900, status: 'চালু', note: '' };
  const form = formOf({ name: ' নতুন নাম ', type: 'কক', capacity: '12.5', status: 'বন্ধ', note: 'x' });
  assert.deepEqual(shedRecord(old, form, 'SH-1'), {
    id: 'SH-1',
    name: ' নতুন নাম ', // stored as typed
    type: 'কক',
    capacity: 12.5,
    status: 'বন্ধ',
    note: 'x',
  });
  const fresh = shedRecord(undefined, formOf({ ...shedDefaults(), capacity: '' }), 'SH-new');
  assert.equal(fresh.capacity, 0);
  assert.equal(fresh.id, 'SH-new');
  assert.deepEqual(Object.keys(fresh).sort(), ['capacity', 'id', 'name', 'note', 'status', 'type']);
});
