// Chick purchases as the chick purchases page lists them and the purchase form saves them. Document in,
// plain values out.
import { num, today } from './values.js';
import { NUMBER, TEXT, batchNo, fromForm, nameOf } from './record.js';

/** @typedef {import('./document.js').FarmDoc} FarmDoc */
/** @typedef {import('./document.js').ChickPurchase} ChickPurchase */

/**
 * What a new purchase's form starts from: today, the first batch and the first supplier (or none).
 * @param {FarmDoc} doc
 * @param {string} [day]  today's date
 */
export function chickDefaults(doc, day = today()) {
  return {
    date: day,
    batchId: doc.batches[0]?.id ?? '',
    supplierId: doc.suppliers[0]?.id ?? '',
    birds: 500,
    rate: 0,
    paid: 0,
    note: '',
  };
}

/**
 * The list rows, in stored order. The due is what the purchase still owes: negative when more was paid than
 * the purchase cost.
 * @param {FarmDoc} doc
 */
export function chickRows(doc) {
  return doc.chickPurchases.map(chickRow);
}

/**
 * A chick purchase's list row.
 * @param {ChickPurchase} p
 */
export function chickRow(p) {
  return {
    id: p.id,
    date: p.date,
    batch: p.batch,
    supplier: p.supplier,
    birds: p.birds,
    rate: p.rate,
    total: p.total,
    paid: p.paid,
    due: num(p.total) - num(p.paid),
  };
}

/**
 * The purchase to store: the stored record with the form's values over it, so fields the form does not show
 * survive. The total is worked out afresh; the batch number and the supplier name are copied from the chosen
 * records now, empty when no such record exists.
 * @param {FarmDoc} doc
 * @param {Partial<ChickPurchase>|undefined} old
 * @param {{get(name: string): unknown}} form  the form's values by field name
 * @param {string} id
 * @returns {ChickPurchase}
 */
export function chickRecord(doc, old, form, id) {
  return fromForm(old, form, {
    id,
    date: TEXT,
    batchId: TEXT,
    batch: (r) => batchNo(doc, r.batchId),
    supplierId: TEXT,
    supplier: (r) => nameOf(doc.suppliers, r.supplierId),
    birds: NUMBER,
    rate: NUMBER,
    total: (r) => r.birds * r.rate,
    paid: NUMBER,
    note: TEXT,
  });
}
