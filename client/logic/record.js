// How every form's record is built from what the form holds, and the copies of names a record keeps beside its
// references. Document in, plain values out.
import { num } from './values.js';

/** A field the form holds as text, stored as typed (not trimmed). */
export const TEXT = Symbol('text');
/** A field the form holds as a number, stored through num (an empty input is 0). */
export const NUMBER = Symbol('number');

/**
 * The record a form saves: `start` (the stored record, or a new record's defaults) with `fields` over it, so
 * fields the form does not show survive an edit and keep their place. Each field is TEXT or NUMBER (read from
 * the form by its name), a function of the record built so far (a total, a copied name), or a value taken as
 * it is (the id, a picture). Fields are set in the order given, which is the order a new record keeps them in.
 * @param {object|undefined} start
 * @param {{get(name: string): unknown}} form  the form's values by field name
 * @param {Record<string, unknown>} fields
 * @returns {any}  the record; the caller names its type
 */
export function fromForm(start, form, fields) {
  const rec = { ...start };
  for (const [key, how] of Object.entries(fields)) {
    if (how === TEXT) rec[key] = String(form.get(key) ?? '');
    else if (how === NUMBER) rec[key] = num(form.get(key));
    else if (typeof how === 'function') rec[key] = how(rec);
    else rec[key] = how;
  }
  return rec;
}

/**
 * The first record of `list` with the id, as the form's select found it.
 * @template {{id: string}} T
 * @param {T[]} list
 * @param {string} id
 * @returns {T|undefined}
 */
export const find = (list, id) => list.find((r) => r.id === id);

/**
 * The copy of a batch's number that a record keeps beside its batchId; empty when there is no such batch.
 * @param {{batches: {id: string, batchNo: string}[]}} doc
 * @param {string} batchId
 */
export const batchNo = (doc, batchId) => find(doc.batches, batchId)?.batchNo ?? '';

/**
 * The copy of a record's name kept beside a reference to it; empty when there is no such record.
 * @param {{id: string, name: string}[]} list
 * @param {string} id
 */
export const nameOf = (list, id) => find(list, id)?.name ?? '';
