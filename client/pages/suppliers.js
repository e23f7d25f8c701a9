// The suppliers page: every supplier with what the farm still owes them, and the supplier form.
import { state, figures } from '../app/state.js';
import { SUPPLIER_TYPES } from '../logic/document.js';
import { esc, money } from '../logic/format.js';
import { supplierDefaults, supplierRecord, supplierRows } from '../logic/parties.js';
import { actionBtn, bindButton, field, selectField, setActions, textareaField } from '../ui/framework.js';
import { records } from '../ui/records.js';

const SUPPLIER_COLUMNS = [
  { head: 'সাপ্লায়ার', cell: (r) => `<b>${esc(r.name)}</b>` },
  { head: 'ধরন', cell: (r) => esc(r.type) },
  { head: 'ফোন', cell: (r) => esc(r.phone) },
  { head: 'ঠিকানা', cell: (r) => esc(r.address) },
  { head: 'বর্তমান বাকি', cell: (r) => money(r.due) },
];

const suppliers = records('suppliers', {
  titles: ['নতুন সাপ্লায়ার', 'সাপ্লায়ার সম্পাদনা'],
  start: supplierDefaults,
  // A stored type that is not one of the choices matches no option, so the list opens on the first one.
  fields: (start) => [
    field('নাম', 'name', start.name),
    selectField('ধরন', 'type', SUPPLIER_TYPES, start.type),
    field('ফোন', 'phone', start.phone),
    field('ঠিকানা', 'address', start.address, 'text', 'full'),
    textareaField('নোট', 'note', start.note),
  ],
  record: supplierRecord,
});

export function renderSuppliers(c) {
  setActions(actionBtn('addSupplier', '+ সাপ্লায়ার'));
  c.innerHTML = suppliers.table('supplierTable', SUPPLIER_COLUMNS, supplierRows(state, figures()));
  bindButton('addSupplier', () => supplierForm());
}

export const supplierForm = suppliers.form;
export const supplierRowActions = suppliers.rowActions;
