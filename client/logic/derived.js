// Figures derived from the collections and never stored: live birds, stocks, dues, today's eggs and deaths.
//
// `farmFigures(doc)` reads each collection at most once, the first time one of its figures is asked for, and
// answers every later lookup from what that pass kept. A farm of twenty years holds about 100,000 records, so a
// page that asked for the dues of 600 customers by rescanning the sales for each would do 600 scans of 30,000
// sales. The figures are only valid for the document as it was read: the app keeps one instance, drops the
// passes that read a collection when that collection changes, and drops it all when the document is replaced
// (see app/state.js); a test simply makes a new one.
//
// Where one record's contribution combines two of its fields (mortality + cull, total − paid) the result is read
// with num afterwards, so a record lacking either field contributes 0 instead of poisoning the sum. Per-id totals
// add up in collection order, exactly as a filtered scan would.
import { num } from './values.js';
import { SALE_LIVE_BIRDS, SALE_EGGS, PAYMENT_FROM_CUSTOMER, PAYMENT_TO_SUPPLIER } from './document.js';

/** @typedef {import('./document.js').FarmDoc} FarmDoc */

/** Adds `value` to the running total under `key`. */
function add(totals, key, value) {
  totals.set(key, (totals.get(key) ?? 0) + num(value));
}

/** The first record with each id, as a scan from the front would find it. */
function byId(list) {
  const index = new Map();
  for (const r of list) if (!index.has(r.id)) index.set(r.id, r);
  return index;
}

const unpaid = (r) => r.total - r.paid;

// The collections each pass reads: a change to one of them drops these passes and keeps the others.
const READS = {
  batches: ['batches'],
  feeds: ['feeds'],
  medicines: ['medicines'],
  daily: ['daily'],
  sales: ['sales'],
  eggs: ['eggs'],
  feedMoves: ['feedPurchases', 'feedUsage'],
  medicineMoves: ['medicinePurchases', 'treatments'],
  purchases: ['chickPurchases', 'feedPurchases', 'medicinePurchases'],
  payments: ['payments'],
};

export class FarmFigures {
  /** @param {FarmDoc} doc */
  constructor(doc) {
    this.doc = doc;
    this.passes = new Map();
  }

  /** Drops the passes that read collection `key`, after a change to it; the other passes stay valid. */
  forget(key) {
    for (const name of this.passes.keys()) if (READS[name].includes(key)) this.passes.delete(name);
  }

  // Runs a pass the first time its result is needed and keeps it.
  pass(name, build) {
    let result = this.passes.get(name);
    if (result === undefined) {
      result = build(this.doc);
      this.passes.set(name, result);
    }
    return result;
  }

  get batches() {
    return this.pass('batches', (doc) => byId(doc.batches));
  }

  get feeds() {
    return this.pass('feeds', (doc) => byId(doc.feeds));
  }

  get medicines() {
    return this.pass('medicines', (doc) => byId(doc.medicines));
  }

  get daily() {
    return this.pass('daily', (doc) => {
      const lost = new Map();
      const deaths = new Map();
      const deathsOn = new Map();
      for (const d of doc.daily) {
        add(lost, d.batchId, d.mortality + d.cull);
        add(deaths, d.batchId, d.mortality);
        add(deathsOn, d.date, d.mortality);
      }
      return { lost, deaths, deathsOn };
    });
  }

  get sales() {
    return this.pass('sales', (doc) => {
      const liveSold = new Map();
      const owed = new Map();
      const bought = new Map();
      const byBatch = new Map();
      let eggsSold = 0;
      let total = 0;
      for (const s of doc.sales) {
        if (s.category === SALE_LIVE_BIRDS) add(liveSold, s.batchId, s.quantity);
        if (s.category === SALE_EGGS) eggsSold += num(s.quantity);
        add(owed, s.customerId, unpaid(s));
        add(bought, s.customerId, s.total);
        add(byBatch, s.batchId, s.total);
        total += num(s.total);
      }
      return { liveSold, owed, bought, byBatch, eggsSold, total };
    });
  }

  get eggs() {
    return this.pass('eggs', (doc) => {
      const saleableOn = new Map();
      const byBatch = new Map();
      let saleable = 0;
      for (const e of doc.eggs) {
        saleable += num(e.saleable);
        add(saleableOn, e.date, e.saleable);
        add(byBatch, e.batchId, e.saleable);
      }
      return { saleable, saleableOn, byBatch };
    });
  }

  get feedMoves() {
    return this.pass('feedMoves', (doc) => {
      const bought = new Map();
      const used = new Map();
      const usedByBatch = new Map();
      for (const p of doc.feedPurchases) add(bought, p.feedId, p.quantity);
      for (const u of doc.feedUsage) {
        add(used, u.feedId, u.quantity);
        add(usedByBatch, u.batchId, u.quantity);
      }
      return { bought, used, usedByBatch };
    });
  }

  get medicineMoves() {
    return this.pass('medicineMoves', (doc) => {
      const bought = new Map();
      const given = new Map();
      for (const p of doc.medicinePurchases) add(bought, p.medicineId, p.quantity);
      for (const t of doc.treatments) add(given, t.medicineId, t.quantity);
      return { bought, given };
    });
  }

  get purchases() {
    return this.pass('purchases', (doc) => {
      const gross = new Map();
      const totals = {};
      for (const key of ['chickPurchases', 'feedPurchases', 'medicinePurchases']) {
        // Each kind is added up on its own first, as three separate sums would be.
        const kind = new Map();
        let total = 0;
        for (const p of doc[key]) {
          add(kind, p.supplierId, unpaid(p));
          total += num(p.total);
        }
        for (const [id, owed] of kind) gross.set(id, (gross.get(id) ?? 0) + owed);
        totals[key] = total;
      }
      return { gross, totals };
    });
  }

  get payments() {
    return this.pass('payments', (doc) => {
      const fromCustomer = new Map();
      const toSupplier = new Map();
      for (const p of doc.payments) {
        if (p.type === PAYMENT_FROM_CUSTOMER) add(fromCustomer, p.partyId, p.amount);
        else if (p.type === PAYMENT_TO_SUPPLIER) add(toSupplier, p.partyId, p.amount);
      }
      return { fromCustomer, toSupplier };
    });
  }

  /** Live birds of a batch: placed birds less deaths, culls and live-bird sales, never below 0; 0 for no batch. */
  batchBirds(batchId) {
    const batch = this.batches.get(batchId);
    if (!batch) return 0;
    const lost = this.daily.lost.get(batchId) ?? 0;
    const sold = this.sales.liveSold.get(batchId) ?? 0;
    return Math.max(0, num(batch.initialBirds) - lost - sold);
  }

  /** Deaths recorded for a batch, whether or not the batch still exists. */
  batchMortality(batchId) {
    return this.daily.deaths.get(batchId) ?? 0;
  }

  /** Stock of a feed item in its own unit: opening stock plus purchases less usage. May go negative. */
  feedStock(feedId) {
    const feed = this.feeds.get(feedId);
    if (!feed) return 0;
    const { bought, used } = this.feedMoves;
    return num(feed.openingStock) + (bought.get(feedId) ?? 0) - (used.get(feedId) ?? 0);
  }

  /** Stock of a medicine in its own unit: opening stock plus purchases less treatments. May go negative. */
  medicineStock(medicineId) {
    const medicine = this.medicines.get(medicineId);
    if (!medicine) return 0;
    const { bought, given } = this.medicineMoves;
    return num(medicine.openingStock) + (bought.get(medicineId) ?? 0) - (given.get(medicineId) ?? 0);
  }

  /** What a customer still owes in taka: unpaid sale amounts less the customer's payments, never below 0. */
  customerDue(customerId) {
    const owed = this.sales.owed.get(customerId) ?? 0;
    return Math.max(0, owed - (this.payments.fromCustomer.get(customerId) ?? 0));
  }

  /** What a customer bought in taka: the totals of their sales, paid or not. */
  customerBought(customerId) {
    return this.sales.bought.get(customerId) ?? 0;
  }

  /** Unpaid amounts of a supplier's chick, feed and medicine purchases before payments; may be negative. */
  supplierGross(supplierId) {
    return this.purchases.gross.get(supplierId) ?? 0;
  }

  /** What the farm still owes a supplier in taka, never below 0. */
  supplierDue(supplierId) {
    return Math.max(0, this.supplierGross(supplierId) - (this.payments.toSupplier.get(supplierId) ?? 0));
  }

  /** Saleable eggs in stock for the whole farm: collected less every egg sale, whatever its batch; never below 0. */
  eggStock() {
    return Math.max(0, this.eggs.saleable - this.sales.eggsSold);
  }

  /** The farm's saleable eggs collected, all records together. */
  eggsCollected() {
    return this.eggs.saleable;
  }

  /** Eggs sold, all sales of the egg category together. */
  eggsSold() {
    return this.sales.eggsSold;
  }

  /** Deaths recorded on a day, all batches together. */
  deathsOn(day) {
    return this.daily.deathsOn.get(day) ?? 0;
  }

  /** Saleable eggs collected on a day, all batches together. */
  eggsOn(day) {
    return this.eggs.saleableOn.get(day) ?? 0;
  }

  /** Feed drawn for a batch, all usage records of it together, whatever the item's unit. */
  feedUsedBy(batchId) {
    return this.feedMoves.usedByBatch.get(batchId) ?? 0;
  }

  /** Saleable eggs collected from a batch. */
  eggsOf(batchId) {
    return this.eggs.byBatch.get(batchId) ?? 0;
  }

  /** Sum of the totals of a batch's sales, whatever their category. */
  salesOf(batchId) {
    return this.sales.byBatch.get(batchId) ?? 0;
  }

  /** Sum of every sale's total. */
  salesTotal() {
    return this.sales.total;
  }

  /** Sum of the totals of one kind of purchase: 'chickPurchases', 'feedPurchases' or 'medicinePurchases'. */
  purchaseTotal(key) {
    return this.purchases.totals[key];
  }

  /** A feed item is low at or below its own minStock, or the farm's lowFeed when that is 0 or empty. */
  feedLimit(feed) {
    return num(feed.minStock || this.doc.settings.lowFeed);
  }

  isFeedLow(feed) {
    return this.feedStock(feed.id) <= this.feedLimit(feed);
  }

  /** A medicine is low at or below its own minStock, or the farm's lowMedicine when that is 0 or empty. */
  medicineLimit(medicine) {
    return num(medicine.minStock || this.doc.settings.lowMedicine);
  }

  isMedicineLow(medicine) {
    return this.medicineStock(medicine.id) <= this.medicineLimit(medicine);
  }
}

/**
 * The figures of `doc` as it stands now.
 * @param {FarmDoc} doc
 */
export const farmFigures = (doc) => new FarmFigures(doc);
