// The chick purchases page: a table of the chicks bought per batch with what is still owed, and the purchase
// form, which the quick button "+ বাচ্চা" also opens over any page.
import { state } from '../app/state.js';
import { bnBird, esc, fmtDate, money } from '../logic/format.js';
import { chickDefaults, chickRecord, chickRows } from '../logic/chicks.js';
import {
  actionBtn,
  batchOptions,
  bindButton,
  del,
  field,
  formRecord,
  modal,
  partyOptions,
  rowButtons,
  selectField,
  setActions,
  textareaField,
  upsert,
} from '../ui/framework.js';
import { dataTable } from '../ui/table.js';

const HEADERS = ['তারিখ', 'ব্যাচ', 'সাপ্লায়ার', 'বাচ্চা', 'দর', 'মোট', 'পরিশোধ', 'বাকি', 'অ্যাকশন'];

const cells = (r) => [
  fmtDate(r.date),
  esc(r.batch),
  esc(r.supplier),
  bnBird(r.birds),
  money(r.rate),
  money(r.total),
  money(r.paid),
  money(r.due),
  rowButtons(r.id),
];

export function renderChicks(c) {
  setActions(actionBtn('addChick', '+ বাচ্চা ক্রয়'));
  c.innerHTML = dataTable('chickTable', HEADERS, chickRows(state), cells);
  bindButton('addChick', () => chickForm());
}

export function chickForm(id) {
  const { old, recordId } = formRecord('chickPurchases', id);
  const start = old ?? chickDefaults(state);
  const body = [
    field('তারিখ', 'date', start.date, 'date'),
    selectField('ব্যাচ', 'batchId', batchOptions(), start.batchId),
    selectField('সাপ্লায়ার', 'supplierId', partyOptions(state.suppliers), start.supplierId),
    field('বাচ্চা সংখ্যা', 'birds', start.birds, 'number'),
    field('প্রতি বাচ্চা দর', 'rate', start.rate, 'number'),
    field('পরিশোধ', 'paid', start.paid, 'number'),
    textareaField('নোট', 'note', start.note),
  ].join('');
  modal(old ? 'বাচ্চা ক্রয় সম্পাদনা' : 'বাচ্চা ক্রয়', body, (form) =>
    upsert('chickPurchases', chickRecord(state, old, form, recordId)),
  );
}

export const chickRowActions = {
  edit: (id) => chickForm(id),
  delete: (id) => del('chickPurchases', id),
};
