// How a long list is paced when it is drawn in slices (slices.js draws it): which items come with the page, how
// many each later slice appends, and when the appended items are shown. Plain values in, plain values out: no
// page, no clock of its own. The figures that chose these limits are in bench/results/figures-behind-the-code.md.

// A slice appends whole groups for about SLICE_MS of work (building and parsing their markup): a major garbage
// collection can fall into any slice, and a slice and a collection together must stay under the 50 ms that
// make a task feel stuck.
export const SLICE_MS = 22;
// Groups in one slice at most, however fast the list's groups come.
export const MAX_GROUPS = 50;
// Before any slice's time is known, the first holds FIRST_GROUPS groups (about SLICE_MS of daily records, the
// costliest rows), and more while its markup stays under FIRST_SLICE_CHARS (what those groups of daily records
// make): the browser's cost goes with the markup's length, so a list of many short rows comes in one slice.
export const FIRST_GROUPS = 16;
export const FIRST_SLICE_CHARS = 256 * 1024;
// Appended items are hidden, neither laid out nor painted, until the last slice; before it they are shown only
// while the end of what is shown is near the view, and at most every SHOW_MS: each change to the list as shown
// costs a frame that styles, lays out and paints the whole list again.
export const SHOW_MS = 100;
// Groups hidden at most: showing them styles and lays out every one, so they are shown in parts of this many.
export const MAX_HIDDEN = 160;
// A list whose whole markup stays under WHOLE_CHARS comes whole with its page: drawn after it, its rest would
// cost a task and a second layout of the list, more than the items it adds.
export const WHOLE_CHARS = 64 * 1024;

/**
 * The items drawn with the page and their markup: the first `group` of `items`, or all of them when the whole
 * list's markup, judged by the first group's, stays under WHOLE_CHARS.
 * @template T
 * @param {T[]} items
 * @param {number} group
 * @param {(items: T[], from: number, to: number) => string} markup  the markup of items `from` to `to`
 * @returns {{ drawn: number, html: string }}
 */
export function withPage(items, group, markup) {
  const first = Math.min(group, items.length);
  const html = markup(items, 0, first);
  if (first === items.length || (html.length / first) * items.length > WHOLE_CHARS) return { drawn: first, html };
  return { drawn: items.length, html: html + markup(items, first, items.length) };
}

/**
 * Where a list drawn in slices stands: everything the pacing knows of it.
 * @typedef {object} Pacing
 * @property {number} count  items in the list
 * @property {number} group  items per group: a slice appends whole groups
 * @property {number} next  the first item not yet appended
 * @property {number} shown  the first item not yet shown (the items from `shown` to `next` are hidden)
 * @property {number} since  when items were last shown, or the list drawn (ms)
 * @property {boolean} near  whether the end of the shown items is near the view
 * @property {number|undefined} pace  ms a group takes to append, undefined before the first slice
 * @property {number} groups  groups the next slice appends, once the pace is known
 */

/**
 * The pacing of a list of `count` items whose first `drawn` came with the page at `now`.
 * @returns {Pacing}
 */
export const pacing = (count, drawn, group, now) => ({
  count,
  group,
  next: drawn,
  shown: drawn,
  since: now,
  near: false,
  pace: undefined,
  groups: 0,
});

// A rest of at most a quarter of a slice comes with it: in a slice of its own it would cost a task more.
export const withRest = (from, to, count) => (count - to <= (to - from) / 4 ? count : to);

/**
 * What the next slice does, with `budget` ms (Infinity: the whole rest at once, as before printing) at `now`:
 * whether it appends items and up to which (`to` undefined: the first slice, which its markup sizes, see
 * `firstSliceTakes`), and whether the hidden items are due to be shown whatever it appends.
 * @param {Pacing} p
 * @param {number} budget
 * @param {number} now
 * @returns {{ parse: boolean, to: number|undefined, due: boolean }}
 */
export function nextSlice(p, budget, now) {
  const hidden = (p.next - p.shown) / p.group;
  const due = hidden >= MAX_HIDDEN || (hidden > 0 && p.near && now - p.since >= SHOW_MS);
  const parse = p.next < p.count && (budget === Infinity || !due);
  let to = p.next;
  if (parse && budget === Infinity) to = p.count;
  else if (parse && p.pace === undefined) to = undefined;
  else if (parse) to = withRest(p.next, Math.min(p.count, p.next + p.groups * p.group), p.count);
  return { parse, to, due };
}

/**
 * Whether the first slice, from `from` and up to `to` so far with `chars` of markup, takes another group.
 * @param {Pacing} p
 */
export const firstSliceTakes = (p, from, to, chars) =>
  to < p.count && (to - from < FIRST_GROUPS * p.group || chars < FIRST_SLICE_CHARS);

/**
 * Whether the slice shows the hidden items once it has appended: when they were due, with the last items (in a
 * task of their own they would cost a frame more), and when everything is drawn at once.
 * @param {Pacing} p  after the slice appended
 */
export const showsAfter = (p, budget, due) => budget === Infinity || due || p.next === p.count;

/**
 * The pace and the size of the next slice after a slice appended items `from` to `to` in `took` ms: the time a
 * group takes, at once as slow as a slow slice and only halfway as fast as a fast one, so one quick slice makes
 * no long one; and as many groups as fit `budget` at that pace, at least one and at most MAX_GROUPS.
 * @param {Pacing} p
 * @returns {{ pace: number, groups: number }}
 */
export function paced(p, from, to, took, budget) {
  const now = took / ((to - from) / p.group);
  const pace = p.pace === undefined ? now : Math.max(now, (p.pace + now) / 2);
  return { pace, groups: Math.max(1, Math.min(MAX_GROUPS, Math.floor(budget / Math.max(pace, 0.01)))) };
}
