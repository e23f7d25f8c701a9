// Long lists drawn in slices: a list's first group of items comes with its page, and the rest are appended to
// its element in short tasks after it, so a page change costs the same on a farm of twenty years as on one of
// a year, and the page answers input while the rest comes. Every item is there once the last slice is in;
// printing finishes every list first.

// Each slice holds whole groups, as many as about SLICE_MS of work (building and parsing their markup) allows.
// A major garbage collection can fall into any slice, and after a page of many thousand rows it takes 20–30 ms:
// a slice and a collection together stay under the 50 ms that make a task feel stuck.
const SLICE_MS = 22;
const MAX_GROUPS = 50;
// The slices are parsed outside the page, and what they parsed joins the list in the page at most every
// SHOW_MS, and after the last: each change to the list in the page costs a frame that styles, lays it out and
// paints it again. Slice by slice, the 26,672 rows of a twenty-year daily list took half as long again.
const SHOW_MS = 100;

/**
 * A list whose items after the first `drawn` are still to be appended to the element `id`. The element is
 * drawn with aria-busy="true", which the last slice removes: until then the list is not whole.
 * @template T
 * @typedef {object} Slices
 * @property {string} id  the element the items are appended to
 * @property {T[]} items  every item of the list, in order, as it is drawn now
 * @property {number} drawn  the items drawn with the page
 * @property {number} group  items per group: a slice appends whole groups
 * @property {number} groups  groups in the first slice, before any slice's time is known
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
  unfinished.set(list.id, copy);
  nextSlice();
}

/** Stops drawing the list of element `id`: the element is being drawn again. */
export function dropSlices(id) {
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
 * One slice of `list`: parses groups for about `budget` ms, or brings the parsed ones into the page once they
 * have waited SHOW_MS, and with the last. With a budget of Infinity, the whole rest at once.
 */
function drawSlice(list, budget) {
  if (!list.el) {
    list.el = document.getElementById(list.id);
    // The markup was never placed, or another list of that id stands there: nothing to continue.
    if (!list.el || !list.holds(list.el)) return unfinished.delete(list.id);
    // Parsed here, a slice's items wait outside the page, in an element of the list's own kind.
    list.held = document.createElement(list.el.tagName);
  }
  if (!list.el.isConnected) return unfinished.delete(list.id);
  const count = list.items.length;
  const waited = list.next > list.shown && performance.now() - list.since >= SHOW_MS;
  if (list.next < count && (budget === Infinity || !waited)) parse(list, budget);
  // The last items join the list with the slice that parsed them: in a task of their own they cost a frame more.
  if (budget === Infinity || waited || list.next === count) show(list);
  if (list.shown < count) return;
  unfinished.delete(list.id);
  list.el.removeAttribute('aria-busy');
  list.done?.(list.el);
}

/** Parses the next groups of `list` for about `budget` ms (all of them when Infinity) into its held element. */
function parse(list, budget) {
  const start = performance.now();
  const from = list.next;
  const count = list.items.length;
  // A rest of at most a quarter of this slice comes with it: in a slice of its own it would cost a task more.
  const size = list.groups * list.group;
  const to = budget === Infinity || count - from <= size + size / 4 ? count : from + size;
  list.held.insertAdjacentHTML('beforeend', list.markup(list.items, from, to));
  list.next = to;
  // The next slice holds as many groups as fit the budget at the list's pace: the time a group takes, at once
  // as slow as a slow slice, and only halfway as fast as a fast one, so one quick slice makes no long one.
  const pace = (performance.now() - start) / ((to - from) / list.group);
  list.pace = list.pace === undefined ? pace : Math.max(pace, (list.pace + pace) / 2);
  list.groups = Math.max(1, Math.min(MAX_GROUPS, Math.floor(budget / Math.max(list.pace, 0.01))));
}

/** Moves the items parsed so far from the held element to the end of the list in the page. */
function show(list) {
  if (list.shown === list.next) return;
  list.el.append(...list.held.childNodes);
  list.placed?.(list.el, list.items, list.shown, list.next);
  list.shown = list.next;
  list.since = performance.now();
}

/** Draws the rest of every list now: before printing, which must show every item. */
export function finishLists() {
  for (const list of [...unfinished.values()]) drawSlice(list, Infinity);
}

if (typeof addEventListener === 'function') addEventListener('beforeprint', finishLists);
