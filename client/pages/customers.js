// The customers page: every customer with what they bought in all and what they still owe, and the customer
// form.
import { state, figures } from '../app/state.js';
import { esc, money } from '../logic/format.js';
import { customerDefaults, customerRecord, customerRows } from '../logic/parties.js';
import { actionBtn, bindButton, field, setActions, textareaField } from '../ui/framework.js';
import { records } from '../ui/records.js';

const CUSTOMER_COLUMNS = [
  { head: 'ক্রেতা', cell: (r) => `<b>${esc(r.name)}</b>` },
  { head: 'ফোন', cell: (r) => esc(r.phone) },
  { head: 'ঠিকানা', cell: (r) => esc(r.address) },
  { head: 'মোট ক্রয়', cell: (r) => money(r.bought) },
  { head: 'বাকি', cell: (r) => money(r.due) },
];

const customers = records('customers', {
  titles: ['নতুন ক্রেতা', 'ক্রেতা সম্পাদনা'],
  start: customerDefaults,
  fields: (start) => [
    field('নাম', 'name', start.name),
    field('ফোন', 'phone', start.phone),
    field('ঠিকানা', 'address', start.address, 'text', 'full'),
    textareaField('নোট', 'note', start.note),
  ],
  record: customerRecord,
});

export function renderCustomers(c) {
  setActions(actionBtn('addCustomer', '+ ক্রেতা'));
  c.innerHTML = customers.table('customerTable', CUSTOMER_COLUMNS, customerRows(state, figures()));
  bindButton('addCustomer', () => customerForm());
}

export const customerForm = customers.form;
export const customerRowActions = customers.rowActions;
