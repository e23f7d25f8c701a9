// The farm's running costs besides its stock purchases, as the expenses page shows them and the expense form
// saves them. Document in, plain values out.
import { num, today } from './values.js';
import { farmFigures } from './derived.js';
import { EXPENSE_CATEGORIES } from './document.js';
import { NUMBER, TEXT, fromForm } from './record.js';

/** @typedef {import('./document.js').FarmDoc} FarmDoc */
/** @typedef {import('./document.js').Expense} Expense */
/** @typedef {import('./derived.js').FarmFigures} FarmFigures */

/**
 * What a new expense's form starts from.
 * @param {string} [day]  today's date
 */
export function expenseDefaults(day = today()) {
  return { date: day, category: EXPENSE_CATEGORIES[0], title: '', amount: 0, note: '' };
}

/**
 * The three figures above the list, from one pass over the expenses: today's expenses, all expenses and
 * their number, and what the feed purchases cost (an input cost, shown beside them for comparison).
 * @param {FarmDoc} doc
 * @param {string} [day]  today's date
 * @param {FarmFigures} [fig]  the figures of doc
 */
export function expenseFigures(doc, day = today(), fig = farmFigures(doc)) {
  let todays = 0;
  let total = 0;
  for (const x of doc.expenses) {
    const amount = num(x.amount);
    total += amount;
    if (x.date === day) todays += amount;
  }
  return { today: todays, total, count: doc.expenses.length, feedPurchases: fig.purchaseTotal('feedPurchases') };
}

/**
 * The list rows, in stored order.
 * @param {FarmDoc} doc
 */
export function expenseRows(doc) {
  return doc.expenses.map(expenseRow);
}

/**
 * An expense's list row.
 * @param {Expense} x
 */
export function expenseRow(x) {
  return {
    id: x.id,
    date: x.date,
    category: x.category,
    title: x.title,
    amount: x.amount,
    note: x.note || '—',
  };
}

/**
 * The expense to store: the stored record with the form's values over it, so fields the form does not show
 * survive. Nothing is checked: an empty description or a zero amount is kept.
 * @param {Partial<Expense>|undefined} old
 * @param {{get(name: string): unknown}} form  the form's values by field name
 * @param {string} id
 * @returns {Expense}
 */
export function expenseRecord(old, form, id) {
  return fromForm(old, form, { id, date: TEXT, category: TEXT, title: TEXT, amount: NUMBER, note: TEXT });
}
