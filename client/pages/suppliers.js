// The suppliers page: every supplier with what the farm still owes them, and the supplier form.
import { SUPPLIER_TYPES } from '../logic/document.js';
import { supplierDefaults, supplierRecord } from '../logic/parties.js';
import { actionBtn, bindButton, field, selectField, setActions, textareaField } from '../ui/framework.js';
import { records } from '../ui/records.js';

// The page's markup around the cells: the name in bold.
const SUPPLIER_MARKUP = { name: (cell) => `<b>${cell}</b>` };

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
  c.innerHTML = suppliers.table('supplierTable', { markup: SUPPLIER_MARKUP });
  bindButton('addSupplier', () => supplierForm());
}

export const supplierForm = suppliers.form;
export const supplierRowActions = suppliers.rowActions;
