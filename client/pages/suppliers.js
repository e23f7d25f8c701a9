// The suppliers page: every supplier with what the farm still owes them, and the supplier form.
import { state, figures } from '../app/state.js';
import { SUPPLIER_TYPES } from '../logic/document.js';
import { esc, money } from '../logic/format.js';
import { supplierDefaults, supplierRecord, supplierRows } from '../logic/parties.js';
import { field, rowButtons, selectField, textareaField } from '../ui/framework.js';
import { partyPage } from './parties.js';

const cells = (r) => [
  `<b>${esc(r.name)}</b>`,
  esc(r.type),
  esc(r.phone),
  esc(r.address),
  money(r.due),
  rowButtons(r.id),
];

const page = partyPage({
  key: 'suppliers',
  tableId: 'supplierTable',
  add: ['addSupplier', '+ সাপ্লায়ার'],
  headers: ['সাপ্লায়ার', 'ধরন', 'ফোন', 'ঠিকানা', 'বর্তমান বাকি', 'অ্যাকশন'],
  rows: () => supplierRows(state, figures()),
  cells,
  titles: ['নতুন সাপ্লায়ার', 'সাপ্লায়ার সম্পাদনা'],
  defaults: supplierDefaults,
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

export const renderSuppliers = page.render;
export const supplierForm = page.form;
export const supplierRowActions = page.rowActions;
