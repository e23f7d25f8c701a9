// The payments page: who still owes the farm and whom the farm still owes, every payment, and the payment
// form, where one list picks both the party and the direction of the money.
import { state, figures } from '../app/state.js';
import { PAYMENT_METHODS } from '../logic/document.js';
import { esc, fmtDate, money } from '../logic/format.js';
import { chosenParty, openDues, partyChoices, paymentDefaults, paymentRecord, paymentRows } from '../logic/payments.js';
import {
  actionBtn,
  bindButton,
  del,
  empty,
  field,
  formRecord,
  modal,
  rowButtons,
  selectField,
  setActions,
  textareaField,
  upsert,
} from '../ui/framework.js';
import { dataTable } from '../ui/table.js';

const dueLine = (p) => `<div class="reportline"><span>${esc(p.name)}</span><b>${money(p.due)}</b></div>`;
const dueList = (parties) => (parties.length ? parties.map(dueLine).join('') : empty('কোন বাকি নেই'));

const HEADERS = ['তারিখ', 'ধরন', 'পার্টি', 'পরিমাণ', 'মাধ্যম', 'নোট', 'অ্যাকশন'];

const cells = (r) => [
  fmtDate(r.date),
  r.kind,
  esc(r.party),
  money(r.amount),
  esc(r.method),
  esc(r.note),
  rowButtons(r.id),
];

export function renderPayments(c) {
  setActions(actionBtn('addPayment', '+ পেমেন্ট'));
  const dues = openDues(state, figures());
  c.innerHTML = `<div class="grid g2">
  <div class="card" id="customerDues"><h3>ক্রেতার বাকি</h3>${dueList(dues.customers)}</div>
  <div class="card" id="supplierDues"><h3>সাপ্লায়ার বাকি</h3>${dueList(dues.suppliers)}</div>
</div>
${dataTable('paymentTable', HEADERS, paymentRows(state), cells, 'margin-top:10px')}`;
  bindButton('addPayment', () => paymentForm());
}

export function paymentForm(id) {
  const { old, recordId } = formRecord('payments', id);
  const start = old ?? paymentDefaults(state);
  const choices = partyChoices(state);
  const body = [
    field('তারিখ', 'date', start.date, 'date'),
    selectField('পার্টি ও লেনদেনের ধরন', 'partyKey', choices, chosenParty(choices, start.type, start.partyId)),
    field('পরিমাণ', 'amount', start.amount, 'number'),
    selectField('মাধ্যম', 'method', PAYMENT_METHODS, start.method),
    textareaField('নোট', 'note', start.note),
  ].join('');
  modal(old ? 'পেমেন্ট সম্পাদনা' : 'পেমেন্ট যোগ', body, (form) =>
    upsert('payments', paymentRecord(state, old, form, recordId)),
  );
}

export const paymentRowActions = {
  edit: (id) => paymentForm(id),
  delete: (id) => del('payments', id),
};
