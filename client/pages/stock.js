// The feed and the medicine page, made from one description each: the grid of stock cards, the two lists of
// recent records, the item, purchase and use forms with the stock check, and the row buttons routed by the
// kind of record they belong to. What differs between the two pages is data in their own modules.
import { state, figures } from '../app/state.js';
import { esc } from '../logic/format.js';
import { purchaseDefaults, purchaseRecord, useDefaults, useFits, useRecord } from '../logic/stock.js';
import {
  actionBtn,
  batchOptions,
  bindButton,
  del,
  empty,
  field,
  formRecord,
  modal,
  partyOptions,
  rowButtons,
  selectField,
  setActions,
  textareaField,
  upsert,
} from '../ui/framework.js';

/** The kinds of record a stock page shows; the row buttons carry them. */
export const ITEM = 'item';
export const PURCHASE = 'purchase';
export const USE = 'use';

/** @typedef {import('../logic/stock.js').Store} Store */

function stockCard(k) {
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

function recentList(id, title, kind, lines) {
  const body = lines.length ? lines.map((l) => line(l, kind)).join('') : empty();
  return `<div class="card" id="${id}"><h3>${title}</h3>${body}</div>`;
}

/**
 * Opens a form on the record `id` of `key`, or on a new record when there is no such record.
 * @param {string} key  the collection
 * @param {string|undefined} id
 * @param {{titles: [string, string], defaults: () => object, body: (start: object) => string[],
 *   save: (old: object|undefined, form: FormData, id: string) => void}} form
 *   titles: for a new record and for an edit
 */
function recordForm(key, id, { titles, defaults, body, save }) {
  const { old, recordId } = formRecord(key, id);
  modal(old ? titles[1] : titles[0], body(old ?? defaults()).join(''), (form) => save(old, form, recordId));
}

const itemOptions = (store) => state[store.items].map((i) => [i.id, i.name]);

/**
 * The purchase form of a store.
 * @param {Store} store
 * @param {{titles: [string, string], item: string}} text  the titles and the item field's label
 * @param {string} [id]
 */
function purchaseForm(store, { titles, item }, id) {
  recordForm(store.purchases, id, {
    titles,
    defaults: () => purchaseDefaults(state, store),
    body: (start) => [
      field('তারিখ', 'date', start.date, 'date'),
      selectField(item, store.itemId, itemOptions(store), start[store.itemId]),
      selectField('সাপ্লায়ার', 'supplierId', partyOptions(state.suppliers), start.supplierId),
      field('পরিমাণ', 'quantity', start.quantity, 'number'),
      field('দর', 'rate', start.rate, 'number'),
      field('পরিশোধ', 'paid', start.paid, 'number'),
      textareaField('নোট', 'note', start.note),
    ],
    save: (old, form, recordId) => upsert(store.purchases, purchaseRecord(state, store, old, form, recordId)),
  });
}

/**
 * The form of a use that draws from the stock; a use larger than what the item has is refused.
 * @param {Store} store
 * @param {{titles: [string, string], item: string, quantity: string, texts: [string, string][]}} text
 *   the titles, the labels of the item and the quantity, and the name and label of each further text field
 * @param {string} [id]
 */
function useForm(store, { titles, item, quantity, texts }, id) {
  recordForm(store.uses, id, {
    titles,
    defaults: () => useDefaults(state, store),
    body: (start) => [
      field('তারিখ', 'date', start.date, 'date'),
      selectField('ব্যাচ', 'batchId', batchOptions(), start.batchId),
      selectField(item, store.itemId, itemOptions(store), start[store.itemId]),
      field(quantity, 'quantity', start.quantity, 'number'),
      ...texts.map(([name, label]) => field(label, name, start[name])),
      textareaField('নোট', 'note', start.note),
    ],
    save: (old, form, recordId) => {
      const rec = useRecord(state, store, old, form, recordId);
      // The figures are still those of the farm before this save.
      if (!useFits(state, store, old, rec, figures())) throw new Error(store.short);
      upsert(store.uses, rec);
    },
  });
}

/**
 * A stock page made from its description, which holds all that differs between the feed and the medicine
 * page: the store, the ids and labels of the action buttons and lists, the cards' and lines' figures, and the
 * texts and fields of the forms.
 * @param {object} page
 * @param {Store} page.store
 * @param {string} page.cardsId  the id of the card grid
 * @param {(doc: object, fig: object) => object[]} page.cards  the figures of each card
 * @param {Record<string, [string, string]>} page.actions  by kind: the id and label of its new-record button
 * @param {Record<string, [string, string, (doc: object) => object[]]>} page.lists
 *   by kind (purchase, use): the list's id, its heading and its lines
 * @param {{item: object, purchase: object, use: object}} page.forms  by kind: the form's titles and texts;
 *   the item form also its defaults, its fields (`body`) and its record builder (`record`)
 * @returns {{render: (c: HTMLElement) => void, forms: Record<string, (id?: string) => void>,
 *   rowActions: {edit: Function, delete: Function}}}
 */
export function stockPage({ store, cardsId, cards, actions, lists, forms: text }) {
  const item = text[ITEM];
  const forms = {
    [ITEM]: (id) =>
      recordForm(store.items, id, {
        ...item,
        save: (old, form, recordId) => upsert(store.items, item.record(old, form, recordId)),
      }),
    [PURCHASE]: (id) => purchaseForm(store, text[PURCHASE], id),
    [USE]: (id) => useForm(store, text[USE], id),
  };
  // id, label, look and kind of each action button; adding an item is the page's main action.
  const buttons = [ITEM, PURCHASE, USE].map((kind) => [
    ...actions[kind],
    kind === ITEM ? 'primary' : 'secondary',
    kind,
  ]);
  const collection = new Map([
    [ITEM, store.items],
    [PURCHASE, store.purchases],
    [USE, store.uses],
  ]);

  function render(c) {
    setActions(buttons.map(([id, label, look]) => actionBtn(id, label, look)).join(''));
    const recent = [PURCHASE, USE].map((kind) => {
      const [id, title, lines] = lists[kind];
      return recentList(id, title, kind, lines(state));
    });
    c.innerHTML = `<div class="grid g3" id="${cardsId}">${cards(state, figures()).map(stockCard).join('')}</div>
<div class="grid g2" style="margin-top:10px">${recent.join('')}</div>`;
    for (const [id, , , kind] of buttons) bindButton(id, () => forms[kind]());
  }

  return {
    render,
    forms,
    rowActions: {
      edit: (id, kind) => (collection.has(kind) ? forms[kind](id) : undefined),
      delete: (id, kind) => (collection.has(kind) ? del(collection.get(kind), id) : false),
    },
  };
}
