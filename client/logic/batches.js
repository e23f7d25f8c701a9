// Batches as the batch cards show them and the batch form saves them. Document in, plain values out.
import { today } from './values.js';
import { daysBetween, pct } from './format.js';
import { farmFigures } from './derived.js';
import { BATCH_FINISHED, BATCH_STATUSES, FLOCK_TYPES } from './document.js';
import { NUMBER, TEXT, fromForm, nameOf } from './record.js';

/** @typedef {import('./document.js').FarmDoc} FarmDoc */
/** @typedef {import('./document.js').Batch} Batch */
/** @typedef {import('./derived.js').FarmFigures} FarmFigures */

/** The embedded picture a batch without a photo shows. */
export const BATCH_PLACEHOLDER_PHOTO = 'login-poultry.webp';

/** The picture a batch's card shows: its stored photo, or the embedded one. */
export const batchPhoto = (b) => b.photo || BATCH_PLACEHOLDER_PHOTO;

/** A stored photo is shrunk to this longest side and JPEG quality before it goes into the document. */
export const BATCH_PHOTO_MAX = 900;
export const BATCH_PHOTO_QUALITY = 0.86;

const STATUS_TAG = new Map([
  ['চলমান', 'ok'],
  ['বিক্রয়ের জন্য প্রস্তুত', 'warn'],
  [BATCH_FINISHED, 'bad'],
  ['স্থগিত', 'warn'],
]);

/** Tag class for a batch status; a status outside the list gets the amber tag. */
const batchTagClass = (status) => STATUS_TAG.get(status) ?? 'warn';

/**
 * What a new batch's form starts from: the first shed, today, and the usual flock size.
 * @param {FarmDoc} doc
 * @param {string} [day]  today's date
 */
export function batchDefaults(doc, day = today()) {
  const shed = doc.sheds[0];
  return {
    batchNo: '',
    shedId: shed?.id ?? '',
    shed: shed?.name ?? '',
    type: FLOCK_TYPES[0],
    breed: '',
    startDate: day,
    initialBirds: 500,
    buyRate: 0,
    targetDays: 35,
    status: BATCH_STATUSES[0],
    photo: '',
    note: '',
  };
}

/**
 * The figures one batch card shows, computed afresh.
 * @param {FarmDoc} doc
 * @param {Batch} b
 * @param {string} [day]  today's date
 * @param {FarmFigures} [fig]  the figures of doc
 */
export function batchCard(doc, b, day = today(), fig = farmFigures(doc)) {
  const deaths = fig.batchMortality(b.id);
  return {
    live: fig.batchBirds(b.id),
    deaths,
    rate: pct(deaths, b.initialBirds).toFixed(2),
    age: daysBetween(b.startDate, day),
    photo: batchPhoto(b),
    tag: batchTagClass(b.status),
    finished: b.status === BATCH_FINISHED,
  };
}

/**
 * The batch to store: the stored record (or the defaults) with the form's values over it, so fields the form
 * does not show survive. The shed name is copied from the chosen shed now; empty when no such shed exists.
 * @param {FarmDoc} doc
 * @param {Partial<Batch>|undefined} old
 * @param {{get(name: string): unknown}} form  the form's values by field name
 * @param {string} id
 * @param {string} photo  the picture to keep: the stored one, or a newly chosen one
 * @returns {Batch}
 */
export function batchRecord(doc, old, form, id, photo) {
  return fromForm(old ?? batchDefaults(doc), form, {
    id,
    batchNo: TEXT,
    shedId: TEXT,
    shed: (r) => nameOf(doc.sheds, r.shedId),
    type: TEXT,
    breed: TEXT,
    startDate: TEXT,
    initialBirds: NUMBER,
    buyRate: NUMBER,
    targetDays: NUMBER,
    status: TEXT,
    photo,
    note: TEXT,
  });
}
