// The medicine and vaccine store as the medicine page shows it and its forms save it: items with their stock
// and expiry, purchases and the treatments given to batches. Document in, plain values out.
import { farmFigures } from './derived.js';
import { MEDICINE_CATEGORIES } from './document.js';
import { fmtDate, qty } from './format.js';
import { NUMBER, TEXT, fromForm } from './record.js';
import { recentLines, stockStart } from './stock.js';

/** @typedef {import('./document.js').FarmDoc} FarmDoc */
/** @typedef {import('./document.js').Medicine} Medicine */
/** @typedef {import('./derived.js').FarmFigures} FarmFigures */

/** @type {import('./stock.js').Store} */
export const MEDICINE = Object.freeze({
  items: 'medicines',
  purchases: 'medicinePurchases',
  uses: 'treatments',
  itemId: 'medicineId',
  itemName: 'medicine',
  useTexts: Object.freeze(['reason', 'doctor', 'note']),
  stock: (fig, id) => fig.medicineStock(id),
  short: 'স্টকে পর্যাপ্ত ওষুধ/ভ্যাকসিন নেই',
});

/** What a new item's form starts from. */
export function medicineItemDefaults() {
  return {
    name: '',
    category: MEDICINE_CATEGORIES[0],
    unit: 'ডোজ',
    openingStock: 0,
    minStock: 10,
    expiry: '',
    note: '',
  };
}

/**
 * The item to store: the stored item (or the defaults) with the form's values over it. The expiry date is
 * kept as entered, empty when none.
 * @param {Partial<Medicine>|undefined} old
 * @param {{get(name: string): unknown}} form
 * @param {string} id
 * @returns {Medicine}
 */
export const medicineItemRecord = (old, form, id) =>
  fromForm(stockStart(old, medicineItemDefaults, id), form, {
    id,
    name: TEXT,
    category: TEXT,
    unit: TEXT,
    openingStock: NUMBER,
    minStock: NUMBER,
    expiry: TEXT,
    note: TEXT,
  });

/**
 * One stock card per item in stored order: category and expiry date, the stock in the item's unit, and
 * whether it is at or below its low limit. The expiry date is only shown, never compared with today.
 * @param {FarmDoc} doc
 * @param {FarmFigures} [fig]  the figures of doc
 */
export function medicineCards(doc, fig = farmFigures(doc)) {
  return doc.medicines.map((m) => ({
    id: m.id,
    name: m.name,
    sub: `${m.category ?? ''} · Exp ${fmtDate(m.expiry)}`,
    stock: `${qty(fig.medicineStock(m.id))} ${m.unit ?? ''}`,
    low: fig.isMedicineLow(m),
  }));
}

/** The newest purchases: date and item at the left, the quantity at the right (no money). */
export const medicinePurchaseLines = (doc) =>
  recentLines(doc.medicinePurchases, (p) => ({ left: [fmtDate(p.date), p.medicine], right: qty(p.quantity) }));

/** The newest treatments: date, batch and item at the left, the quantity at the right. */
export const treatmentLines = (doc) =>
  recentLines(doc.treatments, (t) => ({ left: [fmtDate(t.date), t.batch, t.medicine], right: qty(t.quantity) }));
