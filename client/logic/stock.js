// What the feed and the medicine store have in common: records read from their forms, the purchases that
// raise an item's stock and the uses that draw from it, the check of a use against the stock, and the lists
// of recent records. Each store describes itself as data (a `Store`), so the rules are written once.
// Document in, plain values out.
import { num, today } from './values.js';
import { farmFigures } from './derived.js';
import { NUMBER, TEXT, batchNo, find, fromForm, nameOf } from './record.js';

/** @typedef {import('./document.js').FarmDoc} FarmDoc */
/** @typedef {import('./derived.js').FarmFigures} FarmFigures */

/**
 * @typedef {object} Store
 * @property {'feeds'|'medicines'} items             the items' collection
 * @property {'feedPurchases'|'medicinePurchases'} purchases
 * @property {'feedUsage'|'treatments'} uses          the records that draw from the stock
 * @property {string} itemId                           field of a purchase or use that refers to the item
 * @property {string} itemName                         field beside it keeping a copy of the item's name
 * @property {readonly string[]} useTexts                       text fields of a use after its quantity
 * @property {(fig: FarmFigures, id: string) => number} stock  an item's stock now
 * @property {string} short                            why a use larger than the stock is refused
 */

/** How many of the newest purchases and uses the page lists. */
export const RECENT = 8;

/**
 * What a stock record's form saves starts from: the stored record, or a new record's defaults behind its id (a
 * new item, purchase or use keeps its id first).
 * @param {object|undefined} old
 * @param {() => object} defaults
 * @param {string} id
 */
export const stockStart = (old, defaults, id) => old ?? { id, ...defaults() };

/**
 * What a new purchase's form starts from: today, the first item and the first supplier.
 * @param {FarmDoc} doc
 * @param {Store} store
 * @param {string} [day]  today's date
 */
export function purchaseDefaults(doc, store, day = today()) {
  const item = doc[store.items][0];
  const supplier = doc.suppliers[0];
  return {
    date: day,
    [store.itemId]: item?.id ?? '',
    [store.itemName]: item?.name ?? '',
    supplierId: supplier?.id ?? '',
    supplier: supplier?.name ?? '',
    quantity: 0,
    rate: 0,
    total: 0,
    paid: 0,
    note: '',
  };
}

/**
 * The purchase to store. The item's and the supplier's names are copied now, empty when no such record
 * exists; the total is quantity × rate. Nothing is checked: the paid amount may exceed the total.
 * @param {FarmDoc} doc
 * @param {Store} store
 * @param {object|undefined} old  the stored purchase when editing
 * @param {{get(name: string): unknown}} form
 * @param {string} id
 */
export function purchaseRecord(doc, store, old, form, id) {
  return fromForm(stockStart(old, () => purchaseDefaults(doc, store), id), form, {
    id,
    date: TEXT,
    [store.itemId]: TEXT,
    [store.itemName]: (r) => nameOf(doc[store.items], r[store.itemId]),
    supplierId: TEXT,
    supplier: (r) => nameOf(doc.suppliers, r.supplierId),
    quantity: NUMBER,
    rate: NUMBER,
    total: (r) => r.quantity * r.rate,
    paid: NUMBER,
    note: TEXT,
  });
}

/**
 * What a new use's form starts from: today, the first batch and the first item.
 * @param {FarmDoc} doc
 * @param {Store} store
 * @param {string} [day]  today's date
 */
export function useDefaults(doc, store, day = today()) {
  const batch = doc.batches[0];
  const item = doc[store.items][0];
  const rec = {
    date: day,
    batchId: batch?.id ?? '',
    batch: batch?.batchNo ?? '',
    [store.itemId]: item?.id ?? '',
    [store.itemName]: item?.name ?? '',
    quantity: 0,
  };
  for (const key of store.useTexts) rec[key] = '';
  return rec;
}

/**
 * The use to store, with the batch number and the item's name copied now (empty when there is none).
 * Whether the stock allows it is `useFits`.
 * @param {FarmDoc} doc
 * @param {Store} store
 * @param {Record<string, any>|undefined} old  the stored use when editing
 * @param {{get(name: string): unknown}} form
 * @param {string} id
 */
export function useRecord(doc, store, old, form, id) {
  return fromForm(stockStart(old, () => useDefaults(doc, store), id), form, {
    id,
    date: TEXT,
    batchId: TEXT,
    batch: (r) => batchNo(doc, r.batchId),
    [store.itemId]: TEXT,
    [store.itemName]: (r) => nameOf(doc[store.items], r[store.itemId]),
    quantity: NUMBER,
    ...Object.fromEntries(store.useTexts.map((key) => [key, TEXT])),
  });
}

/**
 * The most a use may draw from the item `itemId`: the item's stock now, plus what the edited use `old` had
 * drawn from that same item, which the stock already counts as gone. An item that is not there holds nothing
 * and was never drawn from, so with no items only a quantity of 0 or less fits.
 * @param {FarmDoc} doc
 * @param {Store} store
 * @param {Record<string, any>|undefined} old  the stored use when editing
 * @param {string} itemId
 * @param {FarmFigures} [fig]  the figures of doc as it was before this save
 */
export function available(doc, store, old, itemId, fig = farmFigures(doc)) {
  const drawnHere = old !== undefined && old[store.itemId] === itemId && find(/** @type {{id: string}[]} */ (doc[store.items]), itemId);
  return store.stock(fig, itemId) + (drawnHere ? num(old.quantity) : 0);
}

/**
 * Whether the use `rec` fits the stock of its item; taking all that is left is allowed.
 * @param {FarmDoc} doc
 * @param {Store} store
 * @param {Record<string, any>|undefined} old  the stored use when editing
 * @param {Record<string, any>} rec  the use about to be stored
 * @param {FarmFigures} [fig]  the figures of doc as it was before this save
 */
export function useFits(doc, store, old, rec, fig = farmFigures(doc)) {
  return num(rec.quantity) <= available(doc, store, old, rec[store.itemId], fig);
}

/**
 * The lines of a recent list: the first RECENT records of `list` (the newest, as new records go to the
 * front), each as its id and the plain texts `line` makes of it. Older records are never looked at.
 * @template {{id: string}} T
 * @param {T[]} list
 * @param {(r: T & Record<string, any>) => {left: unknown[], right: string}} line
 */
export function recentLines(list, line) {
  return list.slice(0, RECENT).map((r) => ({ id: r.id, ...line(r) }));
}
