import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { num, sum, today, uid } from '../../client/logic/values.js';

test('num reads empty values as 0 and converts the rest', () => {
  for (const [v, want] of [
    [undefined, 0],
    [null, 0],
    ['', 0],
    [false, 0],
    [NaN, 0],
    [0, 0],
    [42, 42],
    ['12.5', 12.5],
    ['-3', -3],
    ['abc', NaN],
  ]) {
    assert.equal(num(v), want, `num(${JSON.stringify(v)})`);
  }
});

test('sum adds what f picks out, reading missing values as 0', () => {
  assert.equal(
    sum([], (x) => x.n),
    0,
  );
  assert.equal(
    sum([{ n: 2 }, {}, { n: '3.5' }, { n: '' }], (x) => x.n),
    5.5,
  );
});

test('today is the UTC date, not the local one', (t) => {
  const zone = process.env.TZ;
  process.env.TZ = 'Asia/Dhaka'; // UTC+6: the local date runs six hours ahead
  t.after(() => {
    process.env.TZ = zone ?? '';
    mock.timers.reset();
  });
  for (const [moment, want] of [
    ['2026-09-24T17:59:59Z', '2026-09-24'],
    ['2026-09-24T18:00:00Z', '2026-09-24'], // local midnight of the 25th
    ['2026-09-24T23:59:59Z', '2026-09-24'], // 05:59 local
    ['2026-09-25T00:00:00Z', '2026-09-25'],
  ]) {
    mock.timers.enable({ apis: ['Date'], now: Date.parse(moment) });
    assert.equal(today(), want, moment);
    mock.timers.reset();
  }
});

test('uid is prefix, base-36 time and five random base-36 digits', (t) => {
  const now = Date.parse('2026-09-24T10:00:00Z');
  mock.timers.enable({ apis: ['Date'], now });
  t.after(() => mock.timers.reset());
  const random = mock.method(Math, 'random');
  t.after(() => random.mock.restore());

  for (const [fraction, digits] of [
    [0.123456789, (0.123456789).toString(36).slice(2, 7)],
    [0.5, 'i0000'], // "0.i": short forms still give five digits
    [0, '00000'],
  ]) {
    random.mock.mockImplementation(() => fraction);
    const id = uid('SH');
    assert.match(id, /^SH-[0-9a-z]+-[0-9a-z]{5}$/);
    const [, time, tail] = id.split('-');
    assert.equal(parseInt(time, 36), now);
    assert.equal(tail, digits);
  }
});
