// Sheds as the sheds page lists them and the shed form saves them. Document in, plain values out.
import { farmFigures } from './derived.js';
import { BATCH_FINISHED, FLOCK_TYPES, SHED_IN_USE } from './document.js';
import { NUMBER, TEXT, fromForm } from './record.js';

/** @typedef {import('./document.js').FarmDoc} FarmDoc */
/** @typedef {import('./document.js').Shed} Shed */
/** @typedef {import('./derived.js').FarmFigures} FarmFigures */

/** What a new shed's form starts from. */
export function shedDefaults() {
  return { name: '', type: FLOCK_TYPES[0], capacity: 1000, status: SHED_IN_USE, note: '' };
}

/**
 * Live birds of the unfinished batches of every shed, by shed id, from one pass over the batches. Batches on
 * hold or ready for sale still count.
 * @param {FarmDoc} doc
 * @param {FarmFigures} [fig]  the figures of doc
 * @returns {Map<string, number>}
 */
export function birdsByShed(doc, fig = farmFigures(doc)) {
  const birds = new Map();
  for (const b of doc.batches) {
    if (b.status !== BATCH_FINISHED) birds.set(b.shedId, (birds.get(b.shedId) ?? 0) + fig.batchBirds(b.id));
  }
  return birds;
}

/**
 * Live birds of the unfinished batches placed in one shed.
 * @param {FarmDoc} doc
 * @param {string} shedId
 */
export const birdsInShed = (doc, shedId) => birdsByShed(doc).get(shedId) ?? 0;

/** Tag class for a shed status: only a shed in use is green. */
export const shedTagClass = (status) => (status === SHED_IN_USE ? 'ok' : 'bad');

/**
 * The list rows, in stored order.
 * @param {FarmDoc} doc
 * @param {FarmFigures} [fig]  the figures of doc
 */
export function shedRows(doc, fig = farmFigures(doc)) {
  return doc.sheds.map(shedRow(doc, fig));
}

/**
 * A shed's list row, its birds as the farm stands now.
 * @param {FarmDoc} doc
 * @param {FarmFigures} [fig]  the figures of doc
 * @returns {(s: Shed) => object}
 */
export function shedRow(doc, fig = farmFigures(doc)) {
  const birds = birdsByShed(doc, fig);
  return (s) => ({
    id: s.id,
    name: s.name,
    type: s.type,
    capacity: s.capacity,
    birds: birds.get(s.id) ?? 0,
    status: s.status,
    tag: shedTagClass(s.status),
    note: s.note || '—',
  });
}

/**
 * The shed to store: the stored record (or the defaults) with the form's values over it, so fields the form
 * does not show survive. Texts are kept as typed.
 * @param {Partial<Shed>|undefined} old
 * @param {{get(name: string): unknown}} form  the form's values by field name
 * @param {string} id
 * @returns {Shed}
 */
export function shedRecord(old, form, id) {
  return fromForm(old ?? shedDefaults(), form, {
    id,
    name: TEXT,
    type: TEXT,
    capacity: NUMBER,
    status: TEXT,
    note: TEXT,
  });
}
