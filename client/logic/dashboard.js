// The farm at a glance: the dashboard's figures, running batches and alerts, and the status panels' figures.
// Per-record figures come from the farm's figures (one pass per collection), so a farm of many years draws
// its dashboard without rescanning a collection per batch, item or customer.
import { num, sum, today } from './values.js';
import { daysBetween, qty } from './format.js';
import { farmFigures } from './derived.js';
import { BATCH_FINISHED, SHED_IN_USE } from './document.js';

/** @typedef {import('./document.js').FarmDoc} FarmDoc */
/** @typedef {import('./derived.js').FarmFigures} FarmFigures */

const running = (doc) => doc.batches.filter((b) => b.status !== BATCH_FINISHED);

/**
 * The figures the status panels show, also the first ones of the dashboard.
 * @param {FarmDoc} doc
 * @param {string} [day]  today's date
 * @param {FarmFigures} [fig]  the figures of doc
 */
export function statusFigures(doc, day = today(), fig = farmFigures(doc)) {
  return {
    birds: sum(running(doc), (b) => fig.batchBirds(b.id)),
    todayDeaths: fig.deathsOn(day),
    todayEggs: fig.eggsOn(day),
    eggStock: fig.eggStock(),
    sales: fig.salesTotal(),
    otherCosts: sum(doc.expenses, (x) => x.amount),
    customerDues: sum(doc.customers, (c) => fig.customerDue(c.id)),
  };
}

/**
 * Every figure of the dashboard.
 * @param {FarmDoc} doc
 * @param {string} [day]  today's date
 * @param {FarmFigures} [fig]  the figures of doc
 */
export function dashboardFigures(doc, day = today(), fig = farmFigures(doc)) {
  const base = statusFigures(doc, day, fig);
  const inputCosts =
    fig.purchaseTotal('chickPurchases') + fig.purchaseTotal('feedPurchases') + fig.purchaseTotal('medicinePurchases');
  return {
    ...base,
    capacity: sum(
      doc.sheds.filter((s) => s.status === SHED_IN_USE),
      (s) => s.capacity,
    ),
    feedStock: sum(doc.feeds, (f) => fig.feedStock(f.id)),
    lowFeedCount: doc.feeds.filter((f) => fig.isFeedLow(f)).length,
    mortalityAlert: base.todayDeaths >= num(doc.settings.mortalityAlert),
    salesCount: doc.sales.length,
    inputCosts,
    expenseCount: doc.expenses.length,
    result: base.sales - inputCosts - base.otherCosts,
    supplierDues: sum(doc.suppliers, (s) => fig.supplierDue(s.id)),
  };
}

/**
 * One line per unfinished batch, in stored order.
 * @param {FarmDoc} doc
 * @param {string} [day]  today's date
 * @param {FarmFigures} [fig]  the figures of doc
 */
export function runningBatches(doc, day = today(), fig = farmFigures(doc)) {
  return running(doc).map((b) => ({
    id: b.id,
    batchNo: b.batchNo,
    type: b.type,
    days: daysBetween(b.startDate, day),
    birds: fig.batchBirds(b.id),
  }));
}

/**
 * The alerts, in the order the dashboard shows them: low feed items, low medicines, then today's deaths.
 * Names and units are the stored texts, not yet escaped.
 * @param {FarmDoc} doc
 * @param {string} [day]  today's date
 * @param {FarmFigures} [fig]  the figures of doc
 * @returns {({kind: 'feed', name: string, stock: number} |
 *   {kind: 'medicine', name: string, stock: number, unit: string} |
 *   {kind: 'mortality', deaths: number})[]}
 */
export function dashboardAlerts(doc, day = today(), fig = farmFigures(doc)) {
  const feeds = doc.feeds
    .filter((f) => fig.isFeedLow(f))
    .map((f) => ({ kind: /** @type {const} */ ('feed'), name: f.name, stock: fig.feedStock(f.id) }));
  const medicines = doc.medicines
    .filter((m) => fig.isMedicineLow(m))
    .map((m) => ({ kind: /** @type {const} */ ('medicine'), name: m.name, stock: fig.medicineStock(m.id), unit: m.unit }));
  const deaths = fig.deathsOn(day);
  const mortality = deaths >= num(doc.settings.mortalityAlert) ? [{ kind: /** @type {const} */ ('mortality'), deaths }] : [];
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
