// Lists of cards, one per record, in a grid that fills the width. A card out of sight is skipped by the
// browser's layout (content-visibility in app.html); a long list is drawn in slices (slices.js): its first
// group with the page, the rest after it.
import { withPage } from './pacing.js';
import { drawLater, dropSlices } from './slices.js';

// Cards drawn with the page: more than a full-screen window shows. A slice appends whole groups of this many.
const GROUP = 20;

/**
 * A list of cards, as an element to place in the page.
 * @template T
 * @param {string} id  the list's element id
 * @param {string} className  the list's classes
 * @param {T[]} records  one card each, in this order
 * @param {(r: T) => string} card  a record's card as markup, every stored value in it escaped; with `picture`,
 *   its first img has no src
 * @param {(r: T) => string} [picture]  the picture a card's first img shows. A stored picture is a data URL of
 *   a hundred kilobytes or more: set on the img, it skips the parsing of markup, which costs several times more.
 */
export function cardList(id, className, records, card, picture) {
  dropSlices(id); // this drawing replaces the list's earlier one, finished or not
  const list = document.createElement('div');
  list.id = id;
  list.className = className;
  const markup = (items, from, to) => items.slice(from, to).map(card).join('');
  const { drawn, html } = withPage(records, GROUP, markup);
  list.innerHTML = html;
  const placed = picture && ((el, items, from, to) => showPictures(el, items, picture, from, to));
  placed?.(list, records, 0, drawn);
  if (drawn < records.length) {
    list.setAttribute('aria-busy', 'true');
    drawLater({
      id,
      items: records,
      drawn,
      group: GROUP,
      markup,
      holds: (el) => el.children.length === drawn,
      placed,
    });
  }
  return list;
}

/** Sets the pictures of cards `from` to `to` in `list`, the element of `records`' cards. */
function showPictures(list, records, picture, from, to) {
  for (let i = from; i < to; i++) list.children[i].querySelector('img')?.setAttribute('src', picture(records[i]));
}
