// The expenses page: today's and all running costs beside what the feed bought cost, the list of expenses,
// and the expense form.
import { state, figures } from '../app/state.js';
import { EXPENSE_CATEGORIES } from '../logic/document.js';
import { money } from '../logic/format.js';
import { expenseDefaults, expenseFigures, expenseRecord } from '../logic/expenses.js';
import { today } from '../logic/values.js';
import { actionBtn, bindButton, field, selectField, setActions, stat, textareaField } from '../ui/framework.js';
import { records } from '../ui/records.js';

const expenses = records('expenses', {
  titles: ['খরচ যোগ', 'খরচ সম্পাদনা'],
  start: () => expenseDefaults(),
  fields: (start) => [
    field('তারিখ', 'date', start.date, 'date'),
    selectField('ক্যাটাগরি', 'category', EXPENSE_CATEGORIES, start.category),
    field('বিবরণ', 'title', start.title, 'text', 'full'),
    field('পরিমাণ', 'amount', start.amount, 'number'),
    textareaField('নোট', 'note', start.note),
  ],
  record: expenseRecord,
});

export function renderExpenses(c) {
  setActions(actionBtn('addExpense', '+ খরচ'));
  const f = expenseFigures(state, today(), figures());
  c.innerHTML = `<div class="grid g3" id="expenseStats">
  ${stat('আজকের খরচ', money(f.today), 'আজ')}
  ${stat('মোট অন্যান্য খরচ', money(f.total), `${f.count}টি এন্ট্রি`, 'var(--red)')}
  ${stat('ফিড ক্রয়', money(f.feedPurchases), 'ইনপুট খরচ', 'var(--gold)')}
</div>
${expenses.table('expenseTable', { style: 'margin-top:10px' })}`;
  bindButton('addExpense', () => expenseForm());
}

export const expenseForm = expenses.form;
export const expenseRowActions = expenses.rowActions;
