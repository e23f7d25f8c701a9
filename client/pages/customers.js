// The customers page: every customer with what they bought in all and what they still owe, and the customer
// form.
import { state, figures } from '../app/state.js';
import { esc, money } from '../logic/format.js';
import { customerDefaults, customerRecord, customerRows } from '../logic/parties.js';
import { field, rowButtons, textareaField } from '../ui/framework.js';
import { partyPage } from './parties.js';

const cells = (r) => [
  `<b>${esc(r.name)}</b>`,
  esc(r.phone),
  esc(r.address),
  money(r.bought),
  money(r.due),
  rowButtons(r.id),
];

const page = partyPage({
  key: 'customers',
  tableId: 'customerTable',
  add: ['addCustomer', '+ ক্রেতা'],
  headers: ['ক্রেতা', 'ফোন', 'ঠিকানা', 'মোট ক্রয়', 'বাকি', 'অ্যাকশন'],
  rows: () => customerRows(state, figures()),
  cells,
  titles: ['নতুন ক্রেতা', 'ক্রেতা সম্পাদনা'],
  defaults: customerDefaults,
  fields: (start) => [
    field('নাম', 'name', start.name),
    field('ফোন', 'phone', start.phone),
    field('ঠিকানা', 'address', start.address, 'text', 'full'),
    textareaField('নোট', 'note', start.note),
  ],
  record: customerRecord,
});

export const renderCustomers = page.render;
export const customerForm = page.form;
export const customerRowActions = page.rowActions;
