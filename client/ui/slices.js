// Long lists drawn in slices: a list's first group of items comes with its page (a short list comes whole, see
// withPage), and the rest are appended to its element in short tasks after it, so a page change costs the same
// on a farm of twenty years as on one of a year, and the page answers input while the rest comes. Every item is
// there once the last slice is in; printing finishes every list first.

// Each slice holds whole groups, as many as about SLICE_MS of work (building and parsing their markup) allows.
// A major garbage collection can fall into any slice, and after a page of many thousand rows it takes 20–30 ms:
// a slice and a collection together stay under the 50 ms that make a task feel stuck.
const SLICE_MS = 22;
const MAX_GROUPS = 50;
// Before any slice's time is known, the first holds FIRST_GROUPS groups (about SLICE_MS of daily records, the
// costliest rows), and more while its markup stays under FIRST_SLICE_CHARS (what those groups of daily records
// make): the browser's cost goes with the markup's length, so a list of a thousand short rows comes whole in
// one slice, with one frame less.
const FIRST_GROUPS = 16;
const FIRST_SLICE_CHARS = 256 * 1024;
// A slice's items come into the page hidden, neither laid out nor painted, and are shown with the last slice,
// and before it only while the end of what is shown is within a screen of the view, at most every SHOW_MS:
// each change to the list as shown costs a frame that styles, lays it out and paints it again, some 40 ms for
// a list of a few thousand rows. Shown slice by slice, the 26,672 rows of a twenty-year daily list took half
// as long again; shown every 100 ms, a five-year egg list took a third longer than shown at its end.
const SHOW_MS = 100;
// Groups hidden at most. Showing them styles and lays out every one: the 660 groups of a twenty-year daily list
// shown at once held the page for 150–270 ms, in parts of this many for 90–150 ms.
const MAX_HIDDEN = 160;
// How far below the view the end of the shown items counts as near: one screen.
const NEAR = '0px 0px 100% 0px';
// A list whose whole markup stays under this many characters comes whole with its page (about 5 ms of parsing):
// drawn after it, its rest would cost a task and a second layout of the list, more than the rows it adds (a
// 5-year farm's 178 customers: whole with the page after 10.5–12.2 ms, against 16.1–17.1 in a slice after it).
const WHOLE_CHARS = 64 * 1024;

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
 * A list whose items after the first `drawn` are still to be appended to the element `id`. The element is
 * drawn with aria-busy="true", which the last slice removes: until then the list is not whole.
 * @template T
 * @typedef {object} Slices
 * @property {string} id  the element the items are appended to
 * @property {T[]} items  every item of the list, in order, as it is drawn now
 * @property {number} drawn  the items drawn with the page
 * @property {number} group  items per group: a slice appends whole groups
 * @property {(items: T[], from: number, to: number) => string} markup  the markup of items `from` to `to`
 * @property {(el: Element) => boolean} holds  whether the element of that id is the one drawn with the page
 * @property {(el: Element, items: T[], from: number, to: number) => void} [placed]  after items `from` to `to`
 *   are appended
 * @property {(el: Element) => void} [done]  after the last slice is in
 */

/** The event the document gets when the last slice of every list is drawn. */
export const LISTS_DRAWN = 'listsdrawn';

// The lists still being drawn, by element id; a list drawn again replaces its unfinished predecessor.
const unfinished = new Map();
let sliceQueued = false;

// Each slice runs as a task of its own: a message to ourselves, which, unlike a chain of timers, the browser
// neither delays by 4 ms each nor throttles, and between which it draws frames and handles input.
let slicePort = null;

function nextSlice() {
  if (sliceQueued) return;
  sliceQueued = true;
  if (!slicePort) {
    const channel = new MessageChannel();
    channel.port1.onmessage = drawSlices;
    slicePort = channel.port2;
  }
  slicePort.postMessage(0);
}

/**
 * Draws the rest of a list in slices after the current task, replacing an unfinished one of the same id.
 * @param {Slices<any>} list
 */
export function drawLater({ items, drawn, ...list }) {
  // A copy: a change to the collection draws the list again; until then the slices go on with it as drawn.
  const copy = { ...list, items: items.slice(), next: drawn, shown: drawn, since: performance.now(), el: null };
  dropSlices(list.id);
  unfinished.set(list.id, copy);
  nextSlice();
}

/** Stops drawing the list of element `id`: the element is being drawn again. */
export function dropSlices(id) {
  unfinished.get(id)?.watch?.disconnect();
  unfinished.delete(id);
}

// One slice of every unfinished list, then the next slice in a task of its own.
function drawSlices() {
  sliceQueued = false;
  for (const list of [...unfinished.values()]) drawSlice(list, SLICE_MS);
  if (unfinished.size) nextSlice();
  else document.dispatchEvent(new Event(LISTS_DRAWN));
}

/**
 * One slice of `list`: appends groups, hidden, for about `budget` ms, or shows the hidden ones when they are
 * due (see SHOW_MS and MAX_HIDDEN), and with the last. With a budget of Infinity, the whole rest at once.
 */
function drawSlice(list, budget) {
  if (!list.el) {
    list.el = document.getElementById(list.id);
    // The markup was never placed, or another list of that id stands there: nothing to continue.
    if (!list.el || !list.holds(list.el)) return dropSlices(list.id);
    list.near = false;
    list.watch = new IntersectionObserver((seen) => (list.near = seen.at(-1).isIntersecting), { rootMargin: NEAR });
    list.watch.observe(lastItem(list.el));
  }
  if (!list.el.isConnected) return dropSlices(list.id);
  const count = list.items.length;
  const hidden = (list.next - list.shown) / list.group;
  const due = hidden >= MAX_HIDDEN || (hidden > 0 && list.near && performance.now() - list.since >= SHOW_MS);
  if (list.next < count && (budget === Infinity || !due)) parse(list, budget);
  // The last items are shown with the slice that parsed them: in a task of their own they cost a frame more.
  if (budget === Infinity || due || list.next === count) show(list);
  if (list.shown < count) return;
  dropSlices(list.id);
  list.el.removeAttribute('aria-busy');
  list.done?.(list.el);
}

/** Appends the next groups of `list`, hidden, for about `budget` ms (all of them when Infinity). */
function parse(list, budget) {
  const start = performance.now();
  const from = list.next;
  const { to, html } = list.pace === undefined && budget !== Infinity ? firstSlice(list) : laterSlice(list, budget);
  const last = list.el.lastElementChild;
  list.el.insertAdjacentHTML('beforeend', html);
  const first = last ? last.nextElementSibling : list.el.firstElementChild;
  for (let item = first; item; item = item.nextElementSibling) item.hidden = true;
  list.firstHidden ??= first;
  list.next = to;
  // The next slice holds as many groups as fit the budget at the list's pace: the time a group takes, at once
  // as slow as a slow slice, and only halfway as fast as a fast one, so one quick slice makes no long one.
  const pace = (performance.now() - start) / ((to - from) / list.group);
  list.pace = list.pace === undefined ? pace : Math.max(pace, (list.pace + pace) / 2);
  list.groups = Math.max(1, Math.min(MAX_GROUPS, Math.floor(budget / Math.max(list.pace, 0.01))));
}

// A rest of at most a quarter of a slice comes with it: in a slice of its own it would cost a task more.
const withRest = (from, to, count) => (count - to <= (to - from) / 4 ? count : to);

/** The items of the first slice: FIRST_GROUPS groups, more up to FIRST_SLICE_CHARS of markup, a short rest. */
function firstSlice({ items, next: from, group, markup }) {
  const count = items.length;
  let html = '';
  let to = from;
  while (to < count && (to - from < FIRST_GROUPS * group || html.length < FIRST_SLICE_CHARS)) {
    const next = Math.min(to + group, count);
    html += markup(items, to, next);
    to = next;
  }
  const end = withRest(from, to, count);
  if (end > to) html += markup(items, to, end);
  return { to: end, html };
}

/** The items of a later slice: as many groups as the list's pace fits in `budget` (all when Infinity). */
function laterSlice({ items, next: from, group, groups, markup }, budget) {
  const count = items.length;
  const to = budget === Infinity ? count : withRest(from, Math.min(count, from + groups * group), count);
  return { to, html: markup(items, from, to) };
}

/** Shows the items appended so far. */
function show(list) {
  if (list.shown === list.next) return;
  for (let item = list.firstHidden; item; item = item.nextElementSibling) item.hidden = false;
  list.firstHidden = null;
  list.placed?.(list.el, list.items, list.shown, list.next);
  list.shown = list.next;
  list.since = performance.now();
  // Near again once the new end of the list is: the observer says so after the next frame.
  list.near = false;
  list.watch.disconnect();
  list.watch.observe(lastItem(list.el));
}

/** The last item in a list's element: its last child, or in a table of row groups the last row. */
function lastItem(el) {
  const last = el.lastElementChild ?? el;
  return last.tagName === 'TBODY' ? (last.lastElementChild ?? last) : last;
}

/** Draws the rest of every list now: before printing, which must show every item. */
export function finishLists() {
  for (const list of [...unfinished.values()]) drawSlice(list, Infinity);
}

if (typeof addEventListener === 'function') addEventListener('beforeprint', finishLists);
