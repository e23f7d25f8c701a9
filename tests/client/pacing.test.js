// The pacing of long lists drawn in slices, without a browser: which items come with the page, what the next
// slice appends, when hidden items are shown, and how the slices' size follows the time they take.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  FIRST_GROUPS,
  FIRST_SLICE_CHARS,
  MAX_GROUPS,
  MAX_HIDDEN,
  SHOW_MS,
  SLICE_MS,
  WHOLE_CHARS,
  firstSliceTakes,
  nextSlice,
  pacing,
  paced,
  showsAfter,
  withPage,
  withRest,
} from '../../client/ui/pacing.js';

const G = 40; // items per group

/** A list of `count` items at `next`, `hidden` groups of it appended and not shown, seen at time 1000. */
const at = (count, next, { hidden = 0, pace = 1, groups = 10, near = false, since = 1000 } = {}) => ({
  ...pacing(count, next - hidden * G, G, since),
  next,
  pace,
  groups,
  near,
});

test('what the next slice appends, and whether the hidden items are due to be shown', () => {
  const cases = [
    // [what, pacing, budget, now, {parse, to, due}]
    ['the first slice: sized by its markup', pacing(10000, G, G, 0), SLICE_MS, 5, { parse: true, to: undefined, due: false }],
    ['a later slice: as many groups as the pace fits', at(10000, 400), SLICE_MS, 1000, { parse: true, to: 800, due: false }],
    ['a rest of a quarter slice or less comes with it', at(900, 400), SLICE_MS, 1000, { parse: true, to: 900, due: false }],
    ['a longer rest waits for its own slice', at(901, 400), SLICE_MS, 1000, { parse: true, to: 800, due: false }],
    ['everything at once (printing)', at(10000, 400, { hidden: 2 }), Infinity, 1000, { parse: true, to: 10000, due: false }],
    ['too many hidden groups: shown instead', at(99999, 8000, { hidden: MAX_HIDDEN }), SLICE_MS, 1000, { parse: false, to: 8000, due: true }],
    ['hidden groups near the view, long enough ago', at(10000, 400, { hidden: 1, near: true }), SLICE_MS, 1000 + SHOW_MS, { parse: false, to: 400, due: true }],
    ['near the view, but shown a moment ago', at(10000, 400, { hidden: 1, near: true }), SLICE_MS, 1000 + SHOW_MS - 1, { parse: true, to: 800, due: false }],
    ['long ago, but far from the view', at(10000, 400, { hidden: 1 }), SLICE_MS, 9999, { parse: true, to: 800, due: false }],
    ['near, but nothing hidden', at(10000, 400, { near: true }), SLICE_MS, 9999, { parse: true, to: 800, due: false }],
    ['everything appended: nothing more', at(400, 400, { hidden: 2 }), SLICE_MS, 1000, { parse: false, to: 400, due: false }],
  ];
  for (const [what, p, budget, now, want] of cases) assert.deepEqual(nextSlice(p, budget, now), want, what);
});

test('a slice shows the hidden items when they were due, with the last items, and when drawing all at once', () => {
  const cases = [
    [at(10000, 800, { hidden: 2 }), SLICE_MS, false, false],
    [at(10000, 800, { hidden: 2 }), SLICE_MS, true, true],
    [at(800, 800, { hidden: 2 }), SLICE_MS, false, true],
    [at(10000, 800, { hidden: 2 }), Infinity, false, true],
  ];
  for (const [p, budget, due, want] of cases) assert.equal(showsAfter(p, budget, due), want, JSON.stringify([budget, due]));
});

test('the pace follows a slow slice at once and a fast one halfway; the next slice fits the budget', () => {
  const cases = [
    // [what, pace before, groups appended, ms they took, {pace, groups}]
    ['the first slice sets the pace', undefined, 10, 20, { pace: 2, groups: 11 }],
    ['a slower slice: as slow at once', 1, 10, 40, { pace: 4, groups: 5 }],
    ['a faster slice: halfway', 4, 10, 10, { pace: 2.5, groups: 8 }],
    ['no time at all: the most groups', undefined, 10, 0, { pace: 0, groups: MAX_GROUPS }],
    ['a very slow group: still one', undefined, 1, 100, { pace: 100, groups: 1 }],
  ];
  for (const [what, pace, groups, took, want] of cases) {
    const p = { ...pacing(99999, 0, G, 0), pace };
    assert.deepEqual(paced(p, 400, 400 + groups * G, took, SLICE_MS), want, what);
  }
});

test('the first slice takes its groups, and more while its markup is short', () => {
  const p = pacing(99999, G, G, 0);
  const first = G + FIRST_GROUPS * G;
  const cases = [
    ['fewer groups than the first slice holds', G + G, FIRST_SLICE_CHARS * 2, true],
    ['its groups, and short markup', first, FIRST_SLICE_CHARS - 1, true],
    ['its groups, and long markup', first, FIRST_SLICE_CHARS, false],
    ['the end of the list', 99999, 0, false],
  ];
  for (const [what, to, chars, want] of cases) assert.equal(firstSliceTakes(p, G, to, chars), want, what);
  assert.deepEqual([withRest(0, 400, 500), withRest(0, 400, 501)], [500, 400]);
});

test('a list comes whole with its page when its markup, judged by its first group, is short', () => {
  const markup = (size) => (items, from, to) => 'x'.repeat((to - from) * size);
  const cases = [
    // [what, items, characters per item, drawn with the page]
    ['shorter than a group', 30, 10_000, 30],
    ['short markup', 1000, Math.floor(WHOLE_CHARS / 1000), 1000],
    ['long markup', 1000, Math.ceil(WHOLE_CHARS / 1000) + 1, G],
    ['no items', 0, 10, 0],
  ];
  for (const [what, count, size, drawn] of cases) {
    const items = Array.from({ length: count }, (_, i) => i);
    const got = withPage(items, G, markup(size));
    assert.equal(got.drawn, drawn, what);
    assert.equal(got.html.length, drawn * size, what);
  }
});
