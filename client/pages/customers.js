// The customers page: every customer with what they bought in all and what they still owe, and the customer
// form.
import { state, figures } from '../app/state.js';
import { esc, money } from '../logic/format.js';
import { customerDefaults, customerRecord, customerRows } from '../logic/parties.js';
import { field, rowButtons, textareaField } from '../ui/framework.js';
import { partyPage } from './parties.js';

const row = (r) => `<tr>
  <td><b>${esc(r.name)}</b></td>
  <td>${esc(r.phone)}</td>
  <td>${esc(r.address)}</td>
  <td>${money(r.bought)}</td>
  <td>${money(r.due)}</td>
  <td>${rowButtons(r.id)}</td>
</tr>`;

const page = partyPage({
  key: 'customers',
  tableId: 'customerTable',
  add: ['addCustomer', '+ ক্রেতা'],
  headers: ['ক্রেতা', 'ফোন', 'ঠিকানা', 'মোট ক্রয়', 'বাকি', 'অ্যাকশন'],
  rows: () => customerRows(state, figures()).map(row).join(''),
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
