import { test, mock } from 'node:test';
import assert from 'node:assert/strict';

// A zone west of UTC with summer time: a date read as UTC midnight would show the day before, and a span
// of local midnights across the spring change is an hour short.
process.env.TZ = 'America/New_York';
const { money, qty, bnBird, kg, eggsFmt, fmtDate, daysBetween, pct, esc } = await import(
  '../../client/logic/format.js'
);

test('numbers are shown in Bengali digits with lakh grouping and at most two decimals', () => {
  for (const [v, want] of [
    [0, '০'],
    [undefined, '০'],
    ['', '০'],
    [7, '৭'],
    [1500, '১,৫০০'],
    [100000, '১,০০,০০০'],
    [1234567.891, '১২,৩৪,৫৬৭.৮৯'],
    ['12.5', '১২.৫'],
    [0.005, '০.০১'],
    [-1500, '-১,৫০০'],
  ]) {
    assert.equal(qty(v), want, `qty(${JSON.stringify(v)})`);
  }
});

test('money and unit formatters put their sign or unit around qty', () => {
  assert.equal(money(3600), '৳ ৩,৬০০');
  assert.equal(money(null), '৳ ০');
  assert.equal(bnBird(973), '৯৭৩ পাখি');
  assert.equal(kg(1.25), '১.২৫ কেজি');
  assert.equal(eggsFmt(821), '৮২১ টি');
});

test('fmtDate shows the calendar day as stored, and a dash when there is none', () => {
  for (const [v, want] of [
    ['2026-09-24', '২৪ সেপ, ২০২৬'],
    ['2026-01-01', '০১ জানু, ২০২৬'],
    ['', '—'],
    [null, '—'],
    [undefined, '—'],
    ['not a date', 'Invalid Date'],
  ]) {
    assert.equal(fmtDate(v), want, `fmtDate(${JSON.stringify(v)})`);
  }
});

test('a number or date shown before shows the same text again, whatever was shown in between', () => {
  const plain = new Intl.NumberFormat('bn-BD', { maximumFractionDigits: 2 });
  // Zero and negative zero are one Map key but two texts.
  assert.equal(qty(0), '০');
  assert.equal(qty('-0'), '-০');
  assert.equal(qty(0), '০');
  assert.equal(qty('-0'), '-০');
  assert.equal(qty('abc'), 'NaN');
  assert.equal(qty(1500), '১,৫০০');
  assert.equal(qty('1500'), '১,৫০০');
  // More distinct values than are kept at a time: every text is still the formatter's own.
  for (let i = 0; i < 60000; i++) assert.equal(qty(i / 4), plain.format(i / 4));
  for (let i = 0; i < 60000; i += 997) assert.equal(qty(i / 4), plain.format(i / 4));
  assert.equal(fmtDate('2026-09-24'), '২৪ সেপ, ২০২৬');
  assert.equal(fmtDate('2026-09-24'), '২৪ সেপ, ২০২৬');
  assert.equal(fmtDate('2026-9-24'), 'Invalid Date');
  assert.equal(fmtDate('2026-09-24'), '২৪ সেপ, ২০২৬');
});

test('daysBetween counts whole calendar days and never goes negative', () => {
  for (const [a, b, want] of [
    ['2026-09-01', '2026-09-24', 23],
    ['2026-09-24', '2026-09-24', 0],
    ['2026-09-25', '2026-09-24', 0], // start in the future
    ['', '2026-09-24', 0],
    [undefined, '2026-09-24', 0],
    ['2026-03-01', '2026-03-10', 9], // across the spring change of the clocks
    ['2025-12-31', '2026-01-01', 1],
  ]) {
    assert.equal(daysBetween(a, b), want, `daysBetween(${a}, ${b})`);
  }
});

test("daysBetween counts up to the local calendar date by default", (t) => {
  mock.timers.enable({ apis: ['Date'], now: Date.parse('2026-09-25T02:00:00Z') }); // 22:00 on the 24th here
  t.after(() => mock.timers.reset());
  assert.equal(daysBetween('2026-09-01'), 23);
});

test('pct is unrounded and 0 against an empty base', () => {
  for (const [a, b, want] of [
    [1, 4, 25],
    [1, 8, 12.5],
    ['6', '1000', 0.6],
    [5, 0, 0],
    [5, '', 0],
    [5, undefined, 0],
  ]) {
    assert.equal(pct(a, b), want, `pct(${a}, ${b})`);
  }
});

test('esc escapes the five markup characters and turns null into empty text', () => {
  for (const [v, want] of [
    [`<a href="x" title='y'>&</a>`, '&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;&lt;/a&gt;'],
    ['&amp;', '&amp;amp;'], // already-escaped text is escaped again, not trusted
    ['শেড-১', 'শেড-১'],
    [0, '0'],
    [null, ''],
    [undefined, ''],
  ]) {
    assert.equal(esc(v), want, `esc(${JSON.stringify(v)})`);
  }
});
