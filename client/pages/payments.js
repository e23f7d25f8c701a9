// The payments page: who still owes the farm and whom the farm still owes, every payment, and the payment
// form, where one list picks both the party and the direction of the money.
import { state, figures } from '../app/state.js';
import { PAYMENT_METHODS } from '../logic/document.js';
import { esc, money } from '../logic/format.js';
import { chosenParty, openDues, partyChoices, paymentDefaults, paymentRecord } from '../logic/payments.js';
import {
  actionBtn,
  bindButton,
  empty,
  field,
  reportLine,
  selectField,
  setActions,
  textareaField,
} from '../ui/framework.js';
import { records } from '../ui/records.js';

const dueList = (parties) =>
  parties.length ? parties.map((p) => reportLine(esc(p.name), money(p.due))).join('') : empty('কোন বাকি নেই');

const payments = records('payments', {
  titles: ['পেমেন্ট যোগ', 'পেমেন্ট সম্পাদনা'],
  start: () => paymentDefaults(state),
  fields: (start) => {
    const choices = partyChoices(state);
    return [
      field('তারিখ', 'date', start.date, 'date'),
      selectField('পার্টি ও লেনদেনের ধরন', 'partyKey', choices, chosenParty(choices, start.type, start.partyId)),
      field('পরিমাণ', 'amount', start.amount, 'number'),
      selectField('মাধ্যম', 'method', PAYMENT_METHODS, start.method),
      textareaField('নোট', 'note', start.note),
    ];
  },
  record: (old, form, id) => paymentRecord(state, old, form, id),
});

export function renderPayments(c) {
  setActions(actionBtn('addPayment', '+ পেমেন্ট'));
  const dues = openDues(state, figures());
  c.innerHTML = `<div class="grid g2">
  <div class="card" id="customerDues"><h3>ক্রেতার বাকি</h3>${dueList(dues.customers)}</div>
  <div class="card" id="supplierDues"><h3>সাপ্লায়ার বাকি</h3>${dueList(dues.suppliers)}</div>
</div>
${payments.table('paymentTable', { style: 'margin-top:10px' })}`;
  bindButton('addPayment', () => paymentForm());
}

export const paymentForm = payments.form;
export const paymentRowActions = payments.rowActions;
