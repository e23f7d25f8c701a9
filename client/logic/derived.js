// Figures computed from the collections every time they are shown and never stored, so they always agree
// with the records. Lookups are plain scans of the whole collection.
//
// Where one record's contribution combines two of its fields (mortality + cull, total − paid) the result is
// read with num afterwards, so a record lacking either field contributes 0 instead of poisoning the sum.
import { sum, num } from './values.js';
import { SALE_LIVE_BIRDS, SALE_EGGS, PAYMENT_FROM_CUSTOMER, PAYMENT_TO_SUPPLIER } from './document.js';

/** @typedef {import('./document.js').FarmDoc} FarmDoc */

const having = (list, field, id) => list.filter((r) => r[field] === id);
const unpaid = (r) => r.total - r.paid;

/**
 * Live birds of a batch: placed birds less deaths, culls and live-bird sales of that batch, never below 0.
 * 0 for an id that names no batch.
 * @param {FarmDoc} doc
 * @param {string} batchId
 */
export function batchBirds(doc, batchId) {
  const batch = doc.batches.find((b) => b.id === batchId);
  if (!batch) return 0;
  const lost = sum(having(doc.daily, 'batchId', batchId), (d) => d.mortality + d.cull);
  const sold = sum(
    having(doc.sales, 'batchId', batchId).filter((s) => s.category === SALE_LIVE_BIRDS),
    (s) => s.quantity,
  );
  return Math.max(0, num(batch.initialBirds) - lost - sold);
}

/**
 * Deaths recorded for a batch, whether or not the batch still exists.
 * @param {FarmDoc} doc
 * @param {string} batchId
 */
export function batchMortality(doc, batchId) {
  return sum(having(doc.daily, 'batchId', batchId), (d) => d.mortality);
}

/**
 * Stock of a feed item in its own unit: opening stock plus purchases less usage. May go negative.
 * @param {FarmDoc} doc
 * @param {string} feedId
 */
export function feedStock(doc, feedId) {
  const feed = doc.feeds.find((f) => f.id === feedId);
  if (!feed) return 0;
  const bought = sum(having(doc.feedPurchases, 'feedId', feedId), (p) => p.quantity);
  const used = sum(having(doc.feedUsage, 'feedId', feedId), (u) => u.quantity);
  return num(feed.openingStock) + bought - used;
}

/**
 * Stock of a medicine in its own unit: opening stock plus purchases less treatments. May go negative.
 * @param {FarmDoc} doc
 * @param {string} medicineId
 */
export function medicineStock(doc, medicineId) {
  const medicine = doc.medicines.find((m) => m.id === medicineId);
  if (!medicine) return 0;
  const bought = sum(having(doc.medicinePurchases, 'medicineId', medicineId), (p) => p.quantity);
  const given = sum(having(doc.treatments, 'medicineId', medicineId), (t) => t.quantity);
  return num(medicine.openingStock) + bought - given;
}

const paymentsOf = (doc, type, partyId) =>
  sum(
    doc.payments.filter((p) => p.type === type && p.partyId === partyId),
    (p) => p.amount,
  );

/**
 * What a customer still owes in taka: unpaid sale amounts less the customer's payments, never below 0.
 * @param {FarmDoc} doc
 * @param {string} customerId
 */
export function customerDue(doc, customerId) {
  const owed = sum(having(doc.sales, 'customerId', customerId), unpaid);
  return Math.max(0, owed - paymentsOf(doc, PAYMENT_FROM_CUSTOMER, customerId));
}

/**
 * Unpaid amounts of a supplier's chick, feed and medicine purchases, before payments. Negative when more was
 * paid at purchase than the purchases came to.
 * @param {FarmDoc} doc
 * @param {string} supplierId
 */
export function supplierGross(doc, supplierId) {
  return (
    sum(having(doc.chickPurchases, 'supplierId', supplierId), unpaid) +
    sum(having(doc.feedPurchases, 'supplierId', supplierId), unpaid) +
    sum(having(doc.medicinePurchases, 'supplierId', supplierId), unpaid)
  );
}

/**
 * What the farm still owes a supplier in taka, never below 0.
 * @param {FarmDoc} doc
 * @param {string} supplierId
 */
export function supplierDue(doc, supplierId) {
  return Math.max(0, supplierGross(doc, supplierId) - paymentsOf(doc, PAYMENT_TO_SUPPLIER, supplierId));
}

/**
 * Saleable eggs in stock for the whole farm: saleable eggs collected less every egg sale, whatever its batch.
 * Never below 0.
 * @param {FarmDoc} doc
 */
export function eggStock(doc) {
  const collected = sum(doc.eggs, (e) => e.saleable);
  const sold = sum(
    doc.sales.filter((s) => s.category === SALE_EGGS),
    (s) => s.quantity,
  );
  return Math.max(0, collected - sold);
}

/**
 * A feed item is low when its stock is at or below its own minStock, or the farm's lowFeed when that is 0 or
 * empty.
 * @param {FarmDoc} doc
 * @param {import('./document.js').Feed} feed
 */
export function isFeedLow(doc, feed) {
  return feedStock(doc, feed.id) <= num(feed.minStock || doc.settings.lowFeed);
}

/**
 * A medicine is low when its stock is at or below its own minStock, or the farm's lowMedicine when that is 0
 * or empty.
 * @param {FarmDoc} doc
 * @param {import('./document.js').Medicine} medicine
 */
export function isMedicineLow(doc, medicine) {
  return medicineStock(doc, medicine.id) <= num(medicine.minStock || doc.settings.lowMedicine);
}
