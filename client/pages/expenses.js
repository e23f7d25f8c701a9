// The expenses page: today's and all running costs beside what the feed bought cost, the list of expenses,
// and the expense form.
import { state, figures } from '../app/state.js';
import { EXPENSE_CATEGORIES } from '../logic/document.js';
import { esc, fmtDate, money } from '../logic/format.js';
import { expenseDefaults, expenseFigures, expenseRecord, expenseRows } from '../logic/expenses.js';
import { today } from '../logic/values.js';
import {
  actionBtn,
  bindButton,
  del,
  field,
  formRecord,
  modal,
  rowButtons,
  selectField,
  setActions,
  stat,
  textareaField,
  upsert,
} from '../ui/framework.js';
import { dataTable } from '../ui/table.js';

const HEADERS = ['তারিখ', 'ক্যাটাগরি', 'বিবরণ', 'পরিমাণ', 'নোট', 'অ্যাকশন'];

const cells = (r) => [fmtDate(r.date), esc(r.category), esc(r.title), money(r.amount), esc(r.note), rowButtons(r.id)];

export function renderExpenses(c) {
  setActions(actionBtn('addExpense', '+ খরচ'));
  const f = expenseFigures(state, today(), figures());
  c.innerHTML = `<div class="grid g3" id="expenseStats">
  ${stat('আজকের খরচ', money(f.today), 'আজ')}
  ${stat('মোট অন্যান্য খরচ', money(f.total), `${f.count}টি এন্ট্রি`, 'var(--red)')}
  ${stat('ফিড ক্রয়', money(f.feedPurchases), 'ইনপুট খরচ', 'var(--gold)')}
</div>
${dataTable('expenseTable', HEADERS, expenseRows(state), cells, 'margin-top:10px')}`;
  bindButton('addExpense', () => expenseForm());
}

export function expenseForm(id) {
  const { old, recordId } = formRecord('expenses', id);
  const start = old ?? expenseDefaults();
  const body = [
    field('তারিখ', 'date', start.date, 'date'),
    selectField('ক্যাটাগরি', 'category', EXPENSE_CATEGORIES, start.category),
    field('বিবরণ', 'title', start.title, 'text', 'full'),
    field('পরিমাণ', 'amount', start.amount, 'number'),
    textareaField('নোট', 'note', start.note),
  ].join('');
  modal(old ? 'খরচ সম্পাদনা' : 'খরচ যোগ', body, (form) => upsert('expenses', expenseRecord(old, form, recordId)));
}

export const expenseRowActions = {
  edit: (id) => expenseForm(id),
  delete: (id) => del('expenses', id),
};
