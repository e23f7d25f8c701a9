// The whole farm since its records began: income against every cost, the net result, every batch's
// performance, the dues and the stock. There is no date range: every figure covers all records.
//
// Per-batch and per-party figures come from the farm's figures (one pass per collection), so a farm of twenty
// years (some 150 batches, 30,000 sales, 600 customers) draws its report without a scan per row.
import { sum, today } from './values.js';
import { daysBetween, pct } from './format.js';
import { farmFigures } from './derived.js';

/** @typedef {import('./document.js').FarmDoc} FarmDoc */
/** @typedef {import('./derived.js').FarmFigures} FarmFigures */

/**
 * The report's totals. Purchases count in full when bought, paid or not, and feed when bought, not when used,
 * so the net result is the dashboard's estimated result.
 * @param {FarmDoc} doc
 * @param {FarmFigures} [fig]  the figures of doc
 */
export function reportFigures(doc, fig = farmFigures(doc)) {
  const sales = fig.salesTotal();
  const chickCost = fig.purchaseTotal('chickPurchases');
  const feedCost = fig.purchaseTotal('feedPurchases');
  const medicineCost = fig.purchaseTotal('medicinePurchases');
  const otherCosts = sum(doc.expenses, (x) => x.amount);
  return {
    sales,
    chickCost,
    feedCost,
    medicineCost,
    otherCosts,
    net: sales - chickCost - feedCost - medicineCost - otherCosts,
    eggStock: fig.eggStock(),
    customerDues: sum(doc.customers, (c) => fig.customerDue(c.id)),
    supplierDues: sum(doc.suppliers, (s) => fig.supplierDue(s.id)),
    // Every item's stock in its own unit, added as it stands.
    feedStock: sum(doc.feeds, (f) => fig.feedStock(f.id)),
    // Finished batches too: birds left in a finished batch are still on the farm's books here.
    birds: sum(doc.batches, (b) => fig.batchBirds(b.id)),
  };
}

/**
 * One row per batch, finished ones included, in stored order. Batch numbers and types are the stored texts,
 * not yet escaped; the mortality rate is deaths (culls not included) over the placed birds, as text with two
 * decimals.
 * @param {FarmDoc} doc
 * @param {string} [day]  today's date
 * @param {FarmFigures} [fig]  the figures of doc
 */
export function batchPerformance(doc, day = today(), fig = farmFigures(doc)) {
  return doc.batches.map((b) => {
    const deaths = fig.batchMortality(b.id);
    return {
      id: b.id,
      batchNo: b.batchNo,
      type: b.type,
      days: daysBetween(b.startDate, day),
      initialBirds: b.initialBirds,
      birds: fig.batchBirds(b.id),
      deaths,
      rate: pct(deaths, b.initialBirds).toFixed(2),
      feedUsed: fig.feedUsedBy(b.id),
      eggs: fig.eggsOf(b.id),
      sales: fig.salesOf(b.id),
    };
  });
}
