// What the feed and the medicine page share: the stock card of an item, the list of recent purchases or uses,
// and the purchase and use records with their forms (a use larger than the stock is refused). The row buttons
// of a stock page carry the kind of record they belong to.
import { state, figures } from '../app/state.js';
import { esc } from '../logic/format.js';
import { purchaseDefaults, purchaseRecord, useDefaults, useFits, useRecord } from '../logic/stock.js';
import { batchOptions, empty, field, partyOptions, rowButtons, selectField, textareaField } from '../ui/framework.js';
import { records } from '../ui/records.js';

/** The kinds of record a stock page shows; the row buttons carry them. */
export const ITEM = 'item';
export const PURCHASE = 'purchase';
export const USE = 'use';

/** @typedef {import('../logic/stock.js').Store} Store */

export function stockCard(k) {
  const limit = k.limit === undefined ? '' : `\n  <div class="small">${esc(k.limit)}</div>`;
  return `<div class="stock-card${k.low ? ' low' : ''}">
  <b>${esc(k.name)}</b>
  <div class="small">${esc(k.sub)}</div>
  <div class="big" style="margin-top:8px">${esc(k.stock)}</div>${limit}
  <div class="actionrow" style="margin-top:8px">${rowButtons(k.id, ITEM)}</div>
</div>`;
}

const line = (l, kind) =>
  `<div class="reportline"><span>${l.left.map(esc).join(' · ')}</span>` +
  `<span><b>${esc(l.right)}</b> ${rowButtons(l.id, kind)}</span></div>`;

/** A card listing the newest records of one kind, each line with its row buttons. */
export function recentList(id, title, kind, lines) {
  const body = lines.length ? lines.map((l) => line(l, kind)).join('') : empty();
  return `<div class="card" id="${id}"><h3>${title}</h3>${body}</div>`;
}

const itemOptions = (store) => state[store.items].map((i) => [i.id, i.name]);

/**
 * The purchases of a store.
 * @param {Store} store
 * @param {[string, string]} titles  the form's title for a new purchase and for an edit
 * @param {string} item  the label of the item field
 */
export function purchaseRecords(store, titles, item) {
  return records(store.purchases, {
    titles,
    start: () => purchaseDefaults(state, store),
    fields: (start) => [
      field('তারিখ', 'date', start.date, 'date'),
      selectField(item, store.itemId, itemOptions(store), start[store.itemId]),
      selectField('সাপ্লায়ার', 'supplierId', partyOptions(state.suppliers), start.supplierId),
      field('পরিমাণ', 'quantity', start.quantity, 'number'),
      field('দর', 'rate', start.rate, 'number'),
      field('পরিশোধ', 'paid', start.paid, 'number'),
      textareaField('নোট', 'note', start.note),
    ],
    record: (old, form, id) => purchaseRecord(state, store, old, form, id),
  });
}

/**
 * The uses of a store, which draw from its stock.
 * @param {Store} store
 * @param {[string, string]} titles  the form's title for a new use and for an edit
 * @param {{item: string, quantity: string, texts: [string, string][]}} labels  the labels of the item and the
 *   quantity, and the name and label of each further text field
 */
export function useRecords(store, titles, { item, quantity, texts }) {
  return records(store.uses, {
    titles,
    start: () => useDefaults(state, store),
    fields: (start) => [
      field('তারিখ', 'date', start.date, 'date'),
      selectField('ব্যাচ', 'batchId', batchOptions(), start.batchId),
      selectField(item, store.itemId, itemOptions(store), start[store.itemId]),
      field(quantity, 'quantity', start.quantity, 'number'),
      ...texts.map(([name, label]) => field(label, name, start[name])),
      textareaField('নোট', 'note', start.note),
    ],
    record: (old, form, id) => {
      const rec = useRecord(state, store, old, form, id);
      // The figures are still those of the farm before this save.
      if (!useFits(state, store, old, rec, figures())) throw new Error(store.short);
      return rec;
    },
  });
}
