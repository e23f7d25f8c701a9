// The customers page: every customer with what they bought in all and what they still owe, and the customer
// form.

import { customerDefaults, customerRecord } from '../logic/parties.js';
import { actionBtn, bindButton, field, setActions, textareaField } from '../ui/framework.js';
import { records } from '../ui/records.js';

// The page's markup around the cells: the name in bold.
const CUSTOMER_MARKUP = { name: (cell) => `<b>${cell}</b>` };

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
  c.innerHTML = customers.table('customerTable', { markup: CUSTOMER_MARKUP });
  bindButton('addCustomer', () => customerForm());
}

export const customerForm = customers.form;
export const customerRowActions = customers.rowActions;
