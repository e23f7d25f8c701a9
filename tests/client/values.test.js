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

test("today is the farmer's calendar date in the local zone, whatever the UTC date", (t) => {
  const zone = process.env.TZ;
  t.after(() => {
    process.env.TZ = zone ?? '';
    mock.timers.reset();
  });
  for (const [tz, moment, want] of [
    ['Asia/Dhaka', '2026-12-14T20:00:00Z', '2026-12-15'], // 02:00 in Dhaka: the UTC date is still the 14th
    ['Asia/Dhaka', '2026-12-15T12:00:00Z', '2026-12-15'], // 18:00 in Dhaka
    ['Asia/Dhaka', '2026-12-15T17:59:59Z', '2026-12-15'], // 23:59:59 local
    ['Asia/Dhaka', '2026-12-15T18:00:00Z', '2026-12-16'], // local midnight
    ['America/New_York', '2026-12-15T03:00:00Z', '2026-12-14'], // 22:00 the evening before, west of UTC
    ['Asia/Dhaka', '2026-12-31T18:00:00Z', '2027-01-01'], // a new year begins at local midnight too
  ]) {
    process.env.TZ = tz;
    mock.timers.enable({ apis: ['Date'], now: Date.parse(moment) });
    assert.equal(today(), want, `${moment} in ${tz}`);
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
