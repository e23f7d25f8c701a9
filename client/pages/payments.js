// The payments page: who still owes the farm and whom the farm still owes, every payment, and the payment
// form, where one list picks both the party and the direction of the money.
import { state, figures } from '../app/state.js';
import { PAYMENT_METHODS, PREFIX } from '../logic/document.js';
import { esc, fmtDate, money } from '../logic/format.js';
import { chosenParty, openDues, partyChoices, paymentDefaults, paymentRecord, paymentRows } from '../logic/payments.js';
import { uid } from '../logic/values.js';
import {
  actionBtn,
  bindButton,
  del,
  empty,
  field,
  modal,
  rowButtons,
  selectField,
  setActions,
  textareaField,
  upsert,
} from '../ui/framework.js';

const dueLine = (p) => `<div class="reportline"><span>${esc(p.name)}</span><b>${money(p.due)}</b></div>`;
const dueList = (parties) => (parties.length ? parties.map(dueLine).join('') : empty('কোন বাকি নেই'));

const row = (r) => `<tr>
  <td>${fmtDate(r.date)}</td>
  <td>${r.kind}</td>
  <td>${esc(r.party)}</td>
  <td>${money(r.amount)}</td>
  <td>${esc(r.method)}</td>
  <td>${esc(r.note)}</td>
  <td>${rowButtons(r.id)}</td>
</tr>`;

export function renderPayments(c) {
  setActions(actionBtn('addPayment', '+ পেমেন্ট'));
  const dues = openDues(state, figures());
  c.innerHTML = `<div class="grid g2">
  <div class="card" id="customerDues"><h3>ক্রেতার বাকি</h3>${dueList(dues.customers)}</div>
  <div class="card" id="supplierDues"><h3>সাপ্লায়ার বাকি</h3>${dueList(dues.suppliers)}</div>
</div>
<div class="tablewrap" style="margin-top:10px"><table id="paymentTable">
<thead><tr><th>তারিখ</th><th>ধরন</th><th>পার্টি</th><th>পরিমাণ</th><th>মাধ্যম</th><th>নোট</th><th>অ্যাকশন</th></tr></thead>
<tbody>${paymentRows(state).map(row).join('')}</tbody>
</table></div>`;
  bindButton('addPayment', () => paymentForm());
}

export function paymentForm(id) {
  const old = id === undefined ? undefined : state.payments.find((p) => p.id === id);
  const start = old ?? paymentDefaults(state);
  // Fixed for the dialog's life: a save retried after a failure replaces the record instead of adding another.
  const recordId = old?.id ?? uid(PREFIX.payments);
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
