// Display formatting. Numbers and dates are shown for the "bn-BD" locale (Bengali digits, lakh grouping).
// The results are the program's own text and go into markup unescaped, so no stored text may pass through
// them unchanged: only esc returns the caller's text, and it escapes it.
import { num, today } from './values.js';

const LOCALE = 'bn-BD';
const DAY_MS = 86400000;
const numberFormat = new Intl.NumberFormat(LOCALE, { maximumFractionDigits: 2 });
const dateFormat = new Intl.DateTimeFormat(LOCALE, { day: '2-digit', month: 'short', year: 'numeric' });

/** "৳ " and the amount, at most two fraction digits. */
export const money = (v) => `৳ ${qty(v)}`;

// A long table formats the same few thousand numbers and dates over and over (a twenty-year diary has about
// 140,000 figures but 6,000 distinct ones), and each Intl call costs about a microsecond. The texts already
// made are kept, by value, and the store starts over when it grows past CACHE_LIMIT entries.
const CACHE_LIMIT = 50000;

function remember(cache, key, text) {
  if (cache.size >= CACHE_LIMIT) cache.clear();
  cache.set(key, text);
  return text;
}

const numberTexts = new Map();
const ZERO = numberFormat.format(0);

/** A quantity with at most two fraction digits. */
export function qty(v) {
  const n = num(v);
  // A Map holds 0 and -0 under one key, but -0 shows as "-০": it is never kept.
  if (n === 0) return Object.is(n, -0) ? numberFormat.format(n) : ZERO;
  return numberTexts.get(n) ?? remember(numberTexts, n, numberFormat.format(n));
}

export const bnBird = (v) => `${qty(v)} পাখি`;
export const kg = (v) => `${qty(v)} কেজি`;
export const eggsFmt = (v) => `${qty(v)} টি`;

// A YYYY-MM-DD date as the local midnight that starts it.
const localMidnight = (d) => new Date(`${d}T00:00:00`);

const dateTexts = new Map();

/**
 * A YYYY-MM-DD date as "২৪ সেপ, ২০২৬"; "—" when there is none.
 * @param {string|null|undefined} v
 */
export function fmtDate(v) {
  if (!v) return '—';
  const key = `${v}`; // what localMidnight reads, so a value kept as text shows as that text would
  return dateTexts.get(key) ?? remember(dateTexts, key, formatDate(key));
}

function formatDate(v) {
  const d = localMidnight(v);
  // A malformed stored date must not break the whole page that lists it.
  return Number.isNaN(d.getTime()) ? 'Invalid Date' : dateFormat.format(d);
}

// The same calendar day at midnight UTC. Days between two of these are always exactly 86400000 ms apart,
// whereas a span of local midnights loses an hour where the clocks go forward.
const utcMidnight = (d) => Date.parse(`${d}T00:00:00Z`);

/**
 * Whole calendar days from date a to date b (default today), never negative; 0 when a is empty.
 * @param {string} a
 * @param {string} [b]
 */
export function daysBetween(a, b = today()) {
  if (!a) return 0;
  return Math.max(0, Math.floor((utcMidnight(b) - utcMidnight(a)) / DAY_MS));
}

/** a as a percentage of b, unrounded; 0 when b is 0 or empty. */
export function pct(a, b) {
  const base = num(b);
  return base ? (num(a) / base) * 100 : 0;
}

const ENTITIES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', "'": '&#39;', '"': '&quot;' };

/**
 * Text safe to place in markup, as element content or inside a quoted attribute. null and undefined give ''.
 * @param {unknown} v
 * @returns {string}
 */
export function esc(v) {
  return String(v ?? '').replace(/[&<>'"]/g, (c) => ENTITIES[c]);
}
