// Lists of cards, one per record, in a grid that fills the width. A card out of sight is skipped by the
// browser's layout (content-visibility in app.html); a long list is drawn in slices (slices.js): its first
// group with the page, the rest after it.
import { drawLater, dropSlices } from './slices.js';

// Cards drawn with the page: more than a full-screen window shows. A slice appends whole groups of this many.
const GROUP = 20;
// Groups in the first slice, before any slice's time is known: 320 cards, about 20 ms of work (a card out of
// sight costs little more than its parse).
const FIRST_SLICE = 16;

/**
 * Markup of a list of cards.
 * @template T
 * @param {string} id  the list's element id
 * @param {string} className  the list's classes
 * @param {T[]} records  one card each, in this order
 * @param {(r: T) => string} card  a record's card as markup, every stored value in it escaped
 */
export function cardList(id, className, records, card) {
  dropSlices(id); // this drawing replaces the list's earlier one, finished or not
  const drawn = Math.min(GROUP, records.length);
  if (drawn < records.length) {
    const rest = records.slice();
    drawLater({
      id,
      count: rest.length,
      next: drawn,
      group: GROUP,
      groups: FIRST_SLICE,
      markup: (from, to) => rest.slice(from, to).map(card).join(''),
      holds: (list) => list.children.length === drawn,
    });
  }
  return `<div class="${className}" id="${id}">${records.slice(0, drawn).map(card).join('')}</div>`;
}
