// Value helpers shared by every page: numbers read from forms and records, dates and identifiers.

/**
 * Reads a stored or typed value as a number. Missing, empty, false and 0 read as 0; anything else goes
 * through the ordinary numeric conversion, so text that is not a number gives NaN.
 * @param {unknown} v
 * @returns {number}
 */
export function num(v) {
  return Number(v || 0);
}

/**
 * Adds num(f(x)) over every element of the list, starting from 0.
 * @template T
 * @param {T[]} list
 * @param {(x: T) => unknown} f
 * @returns {number}
 */
export function sum(list, f) {
  let total = 0;
  for (const x of list) total += num(f(x));
  return total;
}

const pad = (n, width = 2) => String(n).padStart(width, '0');

/**
 * The farmer's calendar date as YYYY-MM-DD: the date of the local time zone, so in Bangladesh a new day
 * begins at local midnight, not at 06:00 when the UTC date changes.
 * @param {Date} [now]
 * @returns {string}
 */
export function today(now = new Date()) {
  return `${pad(now.getFullYear(), 4)}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

/**
 * A new record id: the prefix, the time in milliseconds in base 36 and five random base-36 digits,
 * e.g. "SH-mf3k2x1a-4k9zq".
 * @param {string} prefix
 * @returns {string}
 */
export function uid(prefix) {
  // A fraction with a short base-36 form (0.5 is "0.i") still yields five digits.
  const random = Math.random().toString(36).slice(2, 7).padEnd(5, '0');
  return `${prefix}-${Date.now().toString(36)}-${random}`;
}
