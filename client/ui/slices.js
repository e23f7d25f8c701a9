// Long lists drawn in slices: a list's first group of items comes with its page (a short list comes whole, see
// pacing.js withPage), and the rest are appended to its element in short tasks after it, so a page change costs the
// same on a farm of twenty years as on one of a year, and the page answers input while the rest comes. Every item is
// there once the last slice is in; printing finishes every list first. What each slice draws is the pacing's rule
// (pacing.js); this module only carries it out on the page.
import { SLICE_MS, firstSliceTakes, nextSlice, pacing, paced, showsAfter, withRest } from './pacing.js';

// How far below the view the end of the shown items counts as near: one screen.
const NEAR = '0px 0px 100% 0px';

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

function queueSlice() {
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
export function drawLater({ id, items, drawn, group, markup, holds, placed, done }) {
  // Everything kept about a list while it is drawn. The items are a copy: a change to the collection draws the
  // list again; until then the slices go on with it as drawn.
  const list = {
    id,
    items: items.slice(),
    markup,
    holds,
    placed,
    done,
    p: pacing(items.length, drawn, group, performance.now()),
    el: /** @type {Element|null} */ (null), // found at the first slice: the page's markup is placed by then
    watch: /** @type {IntersectionObserver|null} */ (null), // tells whether the end of the shown items is near
    firstHidden: /** @type {Element|null} */ (null), // the first item appended and not yet shown
  };
  dropSlices(id);
  unfinished.set(id, list);
  queueSlice();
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
  if (unfinished.size) queueSlice();
  else document.dispatchEvent(new Event(LISTS_DRAWN));
}

/**
 * One slice of `list`: appends groups, hidden, for about `budget` ms, or shows the hidden ones when they are
 * due, and with the last (pacing.js decides). With a budget of Infinity, the whole rest at once.
 */
function drawSlice(list, budget) {
  const { p } = list;
  if (!list.el) {
    list.el = document.getElementById(list.id);
    // The markup was never placed, or another list of that id stands there: nothing to continue.
    if (!list.el || !list.holds(list.el)) return dropSlices(list.id);
    list.watch = new IntersectionObserver((seen) => (p.near = seen.at(-1).isIntersecting), { rootMargin: NEAR });
    list.watch.observe(lastItem(list.el));
  }
  if (!list.el.isConnected) return dropSlices(list.id);
  const { parse, to, due } = nextSlice(p, budget, performance.now());
  if (parse) append(list, to, budget);
  if (showsAfter(p, budget, due)) show(list);
  if (p.shown < p.count) return;
  dropSlices(list.id);
  list.el.removeAttribute('aria-busy');
  list.done?.(list.el);
}

/** Appends the items of `list` up to `to` (undefined: as the first slice's markup allows), hidden. */
function append(list, to, budget) {
  const { p } = list;
  const start = performance.now();
  const from = p.next;
  let html;
  if (to === undefined) ({ to, html } = firstSlice(list));
  else html = list.markup(list.items, from, to);
  const last = list.el.lastElementChild;
  list.el.insertAdjacentHTML('beforeend', html);
  const first = last ? last.nextElementSibling : list.el.firstElementChild;
  for (let item = first; item; item = item.nextElementSibling) item.hidden = true;
  list.firstHidden ??= first;
  p.next = to;
  Object.assign(p, paced(p, from, to, performance.now() - start, budget));
}

/** The items and markup of the first slice: groups while the pacing takes them, then a short rest. */
function firstSlice({ p, items, markup }) {
  const from = p.next;
  let html = '';
  let to = from;
  while (firstSliceTakes(p, from, to, html.length)) {
    const next = Math.min(to + p.group, p.count);
    html += markup(items, to, next);
    to = next;
  }
  const end = withRest(from, to, p.count);
  if (end > to) html += markup(items, to, end);
  return { to: end, html };
}

/** Shows the items appended so far. */
function show(list) {
  const { p } = list;
  if (p.shown === p.next) return;
  for (let item = list.firstHidden; item; item = item.nextElementSibling) item.hidden = false;
  list.firstHidden = null;
  list.placed?.(list.el, list.items, p.shown, p.next);
  p.shown = p.next;
  p.since = performance.now();
  // Near again once the new end of the list is: the observer says so after the next frame.
  p.near = false;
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
