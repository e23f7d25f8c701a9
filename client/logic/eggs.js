// Egg production as the egg page shows it and the egg form saves it. Document in, plain values out.
import { num, today } from './values.js';
import { pct } from './format.js';
import { farmFigures } from './derived.js';
import { LAYER } from './document.js';
import { NUMBER, TEXT, batchNo, fromForm } from './record.js';

/** @typedef {import('./document.js').FarmDoc} FarmDoc */
/** @typedef {import('./document.js').EggRecord} EggRecord */
/** @typedef {import('./derived.js').FarmFigures} FarmFigures */

/**
 * The batch a new egg record proposes: the first layer batch whatever its status, else the first batch, else
 * none.
 * @param {FarmDoc} doc
 */
export function layerBatchId(doc) {
  return (doc.batches.find((b) => b.type === LAYER) ?? doc.batches[0])?.id ?? '';
}

/**
 * What a new record's form starts from.
 * @param {FarmDoc} doc
 * @param {string} [day]  today's date
 */
export function eggDefaults(doc, day = today()) {
  return { date: day, batchId: layerBatchId(doc), total: 0, broken: 0, note: '' };
}

/** Eggs fit for sale: those collected less the broken ones, never below 0. */
export const saleableEggs = (total, broken) => Math.max(0, num(total) - num(broken));

/**
 * Saleable eggs per live bird of the batch now, as "69.0%"; "0.0%" when the batch has no live birds or is gone.
 * @param {unknown} saleable
 * @param {number} birds  the batch's live birds
 */
export const productionRate = (saleable, birds) => `${pct(saleable, birds).toFixed(1)}%`;

/**
 * The three figures above the list: eggs produced, sold and in stock, and the number of records.
 * @param {FarmDoc} doc
 * @param {FarmFigures} [fig]  the figures of doc
 */
export function eggFigures(doc, fig = farmFigures(doc)) {
  return { produced: fig.eggsCollected(), sold: fig.eggsSold(), stock: fig.eggStock(), records: doc.eggs.length };
}

/**
 * The list rows, in stored order.
 * @param {FarmDoc} doc
 * @param {FarmFigures} [fig]  the figures of doc
 */
export function eggRows(doc, fig = farmFigures(doc)) {
  return doc.eggs.map(eggRow(doc, fig));
}

/**
 * The list row of a collection, its laying rate from its batch's live birds as they stand now (a row made later
 * shows the same rate).
 * @param {FarmDoc} doc
 * @param {FarmFigures} [fig]  the figures of doc
 * @returns {(e: EggRecord) => object}
 */
export function eggRow(doc, fig = farmFigures(doc)) {
  const birds = new Map(doc.batches.map((b) => [b.id, fig.batchBirds(b.id)])); // no batch: 0 birds
  return (e) => ({
    id: e.id,
    date: e.date,
    batch: e.batch,
    total: e.total,
    broken: e.broken,
    saleable: e.saleable,
    rate: productionRate(e.saleable, birds.get(e.batchId) ?? 0),
    note: e.note || '—',
  });
}

/**
 * The record to store: the stored record with the form's values over it, so fields the form does not show
 * survive. The saleable eggs are worked out afresh; the batch number is copied from the chosen batch now,
 * empty when no such batch exists.
 * @param {FarmDoc} doc
 * @param {Partial<EggRecord>|undefined} old
 * @param {{get(name: string): unknown}} form  the form's values by field name
 * @param {string} id
 * @returns {EggRecord}
 */
export function eggRecord(doc, old, form, id) {
  return fromForm(old, form, {
    id,
    date: TEXT,
    batchId: TEXT,
    batch: (r) => batchNo(doc, r.batchId),
    total: NUMBER,
    broken: NUMBER,
    saleable: (r) => saleableEggs(r.total, r.broken),
    note: TEXT,
  });
}
