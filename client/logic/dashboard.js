// The farm at a glance: the dashboard's figures, running batches and alerts, and the status panels' figures.
// Everything is recomputed from the document on every call; nothing is cached.
import { num, sum, today } from './values.js';
import { daysBetween, qty } from './format.js';
import {
  batchBirds,
  customerDue,
  eggStock,
  feedStock,
  isFeedLow,
  isMedicineLow,
  medicineStock,
  supplierDue,
} from './derived.js';
import { BATCH_FINISHED, SHED_IN_USE } from './document.js';

/** @typedef {import('./document.js').FarmDoc} FarmDoc */

const running = (doc) => doc.batches.filter((b) => b.status !== BATCH_FINISHED);
const onDay = (list, day) => list.filter((r) => r.date === day);

/**
 * The figures the status panels show, also the first ones of the dashboard.
 * @param {FarmDoc} doc
 * @param {string} [day]  today's date
 */
export function statusFigures(doc, day = today()) {
  return {
    birds: sum(running(doc), (b) => batchBirds(doc, b.id)),
    todayDeaths: sum(onDay(doc.daily, day), (d) => d.mortality),
    todayEggs: sum(onDay(doc.eggs, day), (e) => e.saleable),
    eggStock: eggStock(doc),
    sales: sum(doc.sales, (s) => s.total),
    otherCosts: sum(doc.expenses, (x) => x.amount),
    customerDues: sum(doc.customers, (c) => customerDue(doc, c.id)),
  };
}

/**
 * Every figure of the dashboard.
 * @param {FarmDoc} doc
 * @param {string} [day]  today's date
 */
export function dashboardFigures(doc, day = today()) {
  const base = statusFigures(doc, day);
  const inputCosts =
    sum(doc.chickPurchases, (p) => p.total) +
    sum(doc.feedPurchases, (p) => p.total) +
    sum(doc.medicinePurchases, (p) => p.total);
  return {
    ...base,
    capacity: sum(
      doc.sheds.filter((s) => s.status === SHED_IN_USE),
      (s) => s.capacity,
    ),
    feedStock: sum(doc.feeds, (f) => feedStock(doc, f.id)),
    lowFeedCount: doc.feeds.filter((f) => isFeedLow(doc, f)).length,
    mortalityAlert: base.todayDeaths >= num(doc.settings.mortalityAlert),
    salesCount: doc.sales.length,
    inputCosts,
    expenseCount: doc.expenses.length,
    result: base.sales - inputCosts - base.otherCosts,
    supplierDues: sum(doc.suppliers, (s) => supplierDue(doc, s.id)),
  };
}

/**
 * One line per unfinished batch, in stored order.
 * @param {FarmDoc} doc
 * @param {string} [day]  today's date
 */
export function runningBatches(doc, day = today()) {
  return running(doc).map((b) => ({
    id: b.id,
    batchNo: b.batchNo,
    type: b.type,
    days: daysBetween(b.startDate, day),
    birds: batchBirds(doc, b.id),
  }));
}

/**
 * The alerts, in the order the dashboard shows them: low feed items, low medicines, then today's deaths.
 * Names and units are the stored texts, not yet escaped.
 * @param {FarmDoc} doc
 * @param {string} [day]  today's date
 * @returns {({kind: 'feed', name: string, stock: number} |
 *   {kind: 'medicine', name: string, stock: number, unit: string} |
 *   {kind: 'mortality', deaths: number})[]}
 */
export function dashboardAlerts(doc, day = today()) {
  const feeds = doc.feeds
    .filter((f) => isFeedLow(doc, f))
    .map((f) => ({ kind: 'feed', name: f.name, stock: feedStock(doc, f.id) }));
  const medicines = doc.medicines
    .filter((m) => isMedicineLow(doc, m))
    .map((m) => ({ kind: 'medicine', name: m.name, stock: medicineStock(doc, m.id), unit: m.unit }));
  const deaths = sum(onDay(doc.daily, day), (d) => d.mortality);
  const mortality = deaths >= num(doc.settings.mortalityAlert) ? [{ kind: 'mortality', deaths }] : [];
  return [...feeds, ...medicines, ...mortality];
}

/**
 * The footer's status: where the farm is kept, in capitals, then live birds and eggs in stock.
 * @param {string} storageMode
 * @param {{birds: number, eggStock: number}} figures
 */
export function footerText(storageMode, figures) {
  return `${String(storageMode).toUpperCase()} • ${qty(figures.birds)} মুরগী • ${qty(figures.eggStock)} ডিম`;
}
