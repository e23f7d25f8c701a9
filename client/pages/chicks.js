// The chick purchases page: a table of the chicks bought per batch with what is still owed, and the purchase
// form, which the quick button "+ বাচ্চা" also opens over any page.
import { state } from '../app/state.js';
import { chickDefaults, chickRecord } from '../logic/chicks.js';
import {
  actionBtn,
  batchOptions,
  bindButton,
  field,
  partyOptions,
  selectField,
  setActions,
  textareaField,
} from '../ui/framework.js';
import { records } from '../ui/records.js';

const purchases = records('chickPurchases', {
  titles: ['বাচ্চা ক্রয়', 'বাচ্চা ক্রয় সম্পাদনা'],
  start: () => chickDefaults(state),
  fields: (start) => [
    field('তারিখ', 'date', start.date, 'date'),
    selectField('ব্যাচ', 'batchId', batchOptions(), start.batchId),
    selectField('সাপ্লায়ার', 'supplierId', partyOptions(state.suppliers), start.supplierId),
    field('বাচ্চা সংখ্যা', 'birds', start.birds, 'number'),
    field('প্রতি বাচ্চা দর', 'rate', start.rate, 'number'),
    field('পরিশোধ', 'paid', start.paid, 'number'),
    textareaField('নোট', 'note', start.note),
  ],
  record: (old, form, id) => chickRecord(state, old, form, id),
});

export function renderChicks(c) {
  setActions(actionBtn('addChick', '+ বাচ্চা ক্রয়'));
  c.innerHTML = purchases.table('chickTable');
  bindButton('addChick', () => chickForm());
}

export const chickForm = purchases.form;
export const chickRowActions = purchases.rowActions;
