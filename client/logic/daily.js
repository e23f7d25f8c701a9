// Daily flock records as the daily records page lists them and the daily form saves them. Document in, plain
// values out.
import { num, today } from './values.js';
import { NUMBER, TEXT, batchNo, fromForm } from './record.js';

/** @typedef {import('./document.js').FarmDoc} FarmDoc */
/** @typedef {import('./document.js').DailyRecord} DailyRecord */

/**
 * What a new record's form starts from: today, the first batch (or none), nothing lost and a usual house
 * temperature.
 * @param {FarmDoc} doc
 * @param {string} [day]  today's date
 */
export function dailyDefaults(doc, day = today()) {
  return {
    date: day,
    batchId: doc.batches[0]?.id ?? '',
    mortality: 0,
    cull: 0,
    avgWeight: 0,
    feedKg: 0,
    waterLitres: 0,
    temp: 28,
    note: '',
  };
}

/** Tag class for one entry's deaths: red at or above the farm's alert limit, else green. */
export const mortalityTag = (mortality, limit) => (num(mortality) >= num(limit) ? 'bad' : 'ok');

/**
 * The list rows, in stored order; each entry's deaths are judged on their own against the alert limit.
 * @param {FarmDoc} doc
 */
export function dailyRows(doc) {
  return doc.daily.map(dailyRow(doc));
}

/**
 * The list row of an entry, its deaths judged against `doc`'s alert limit as it stands now.
 * @param {FarmDoc} doc
 * @returns {(d: DailyRecord) => object}
 */
export function dailyRow(doc) {
  const limit = num(doc.settings.mortalityAlert);
  return (d) => ({
    id: d.id,
    date: d.date,
    batch: d.batch,
    mortality: d.mortality,
    tag: mortalityTag(d.mortality, limit),
    cull: d.cull,
    avgWeight: d.avgWeight,
    feedKg: d.feedKg,
    waterLitres: d.waterLitres,
    temp: d.temp,
    note: d.note || '—',
  });
}

/**
 * The record to store: the stored record with the form's values over it, so fields the form does not show
 * survive. The batch number is copied from the chosen batch now, empty when no such batch exists; every
 * figure is a number, an empty one 0.
 * @param {FarmDoc} doc
 * @param {Partial<DailyRecord>|undefined} old
 * @param {{get(name: string): unknown}} form  the form's values by field name
 * @param {string} id
 * @returns {DailyRecord}
 */
export function dailyRecord(doc, old, form, id) {
  return fromForm(old, form, {
    id,
    date: TEXT,
    batchId: TEXT,
    batch: (r) => batchNo(doc, r.batchId),
    mortality: NUMBER,
    cull: NUMBER,
    avgWeight: NUMBER,
    feedKg: NUMBER,
    waterLitres: NUMBER,
    temp: NUMBER,
    note: TEXT,
  });
}
