// The feed store as the feed page shows it and its forms save it: items with their stock, purchases and the
// feed drawn for each batch. Document in, plain values out.
import { farmFigures } from './derived.js';
import { FEED_UNITS } from './document.js';
import { fmtDate, kg, money, qty } from './format.js';
import { NUMBER, TEXT, fromForm } from './record.js';
import { recentLines, stockStart } from './stock.js';

/** @typedef {import('./document.js').FarmDoc} FarmDoc */
/** @typedef {import('./document.js').Feed} Feed */
/** @typedef {import('./derived.js').FarmFigures} FarmFigures */

/** @type {import('./stock.js').Store} */
export const FEED = Object.freeze({
  items: 'feeds',
  purchases: 'feedPurchases',
  uses: 'feedUsage',
  itemId: 'feedId',
  itemName: 'feed',
  useTexts: Object.freeze(['note']),
  stock: (fig, id) => fig.feedStock(id),
  short: 'ফিড স্টকে পর্যাপ্ত পরিমাণ নেই',
});

/** What a new feed item's form starts from. */
export function feedItemDefaults() {
  return { name: '', brand: '', unit: FEED_UNITS[0], openingStock: 0, minStock: 100, note: '' };
}

/**
 * The feed item to store: the stored item (or the defaults) with the form's values over it.
 * @param {Partial<Feed>|undefined} old
 * @param {{get(name: string): unknown}} form
 * @param {string} id
 * @returns {Feed}
 */
export const feedItemRecord = (old, form, id) =>
  fromForm(stockStart(old, feedItemDefaults, id), form, {
    id,
    name: TEXT,
    brand: TEXT,
    unit: TEXT,
    openingStock: NUMBER,
    minStock: NUMBER,
    note: TEXT,
  });

/**
 * One stock card per feed item in stored order: its stock in its own unit, its low limit, and whether it is
 * at or below that limit.
 * @param {FarmDoc} doc
 * @param {FarmFigures} [fig]  the figures of doc
 */
export function feedCards(doc, fig = farmFigures(doc)) {
  return doc.feeds.map((f) => ({
    id: f.id,
    name: f.name,
    sub: `${f.brand ?? ''} · ${f.unit ?? ''}`,
    stock: `${qty(fig.feedStock(f.id))} ${f.unit ?? ''}`,
    limit: `Low limit ${qty(fig.feedLimit(f))}`,
    low: fig.isFeedLow(f),
  }));
}

/** The newest purchases: date, feed and kilograms at the left, the total at the right. */
export const feedPurchaseLines = (doc) =>
  recentLines(doc.feedPurchases, (p) => ({ left: [fmtDate(p.date), p.feed, kg(p.quantity)], right: money(p.total) }));

/** The newest usage: date, batch and feed at the left, the kilograms at the right. */
export const feedUseLines = (doc) =>
  recentLines(doc.feedUsage, (u) => ({ left: [fmtDate(u.date), u.batch, u.feed], right: kg(u.quantity) }));
