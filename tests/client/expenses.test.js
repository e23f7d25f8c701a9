import { test } from 'node:test';
import assert from 'node:assert/strict';
import { expenseDefaults, expenseFigures, expenseRecord, expenseRows } from '../../client/logic/expenses.js';
import { farm, formOf } from './farm-fixture.js';

const DAY = '2026-09-24';
const expense = (date, amount, extra = {}) => ({ id: `X-${date}-${amount}`, date, category: 'পানি', title: 't', amount, ...extra });

test('the figures: today’s expenses, all of them with their count, and the feed purchases', () => {
  const feedPurchases = [{ total: 49600, paid: 40000 }, { total: 53100, paid: 53100 }];
  for (const [name, expenses, want] of [
    ['none', [], { today: 0, total: 0, count: 0 }],
    ['today and another day', [expense(DAY, 1450), expense(DAY, 1200.5), expense('2026-09-23', 300)], { today: 2650.5, total: 2950.5, count: 3 }],
    ['a future date counts only in the total', [expense('2026-09-25', 500)], { today: 0, total: 500, count: 1 }],
    ['an amount missing or empty counts 0', [expense(DAY, undefined), expense(DAY, '')], { today: 0, total: 0, count: 2 }],
  ]) {
    // The feed figure follows the purchases, paid or not, and not the expenses.
    assert.deepEqual(expenseFigures(farm({ expenses, feedPurchases }), DAY), { ...want, feedPurchases: 102700 }, name);
  }
  assert.equal(expenseFigures(farm(), DAY).feedPurchases, 0);
});

test('rows keep stored order and show a dash for no note', () => {
  const rows = expenseRows(farm({ expenses: [expense(DAY, 5, { note: 'মিটার' }), expense(DAY, 6, { note: '' }), expense(DAY, 7)] }));
  assert.deepEqual(rows.map((r) => [r.amount, r.note]), [[5, 'মিটার'], [6, '—'], [7, '—']]);
});

test('an expense is saved unchecked: an empty description and an empty amount as 0', () => {
  const old = { id: 'X-1', date: '2026-09-01', category: 'বিদ্যুৎ', title: 'বিল', amount: 1450, note: '' };
  const values = { date: DAY, category: 'ভাড়া', title: '', amount: '', note: ' n ' };
  assert.deepEqual(expenseRecord(old, formOf(values), 'X-1'), { ...old, ...values, amount: 0 });
  const fresh = expenseRecord(undefined, formOf({ ...expenseDefaults(DAY), amount: '12.75' }), 'X-new');
  assert.deepEqual(fresh, { id: 'X-new', date: DAY, category: 'বিদ্যুৎ', title: '', amount: 12.75, note: '' });
});
