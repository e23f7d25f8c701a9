// The sales page: every sale with what is still owed on it, the sale form (which the quick button "+ বিক্রয়"
// also opens over any page), the printed invoice of one sale in a window of its own, and the CSV export.
import { state, figures } from '../app/state.js';
import { SALE_CATEGORIES, SALE_UNITS } from '../logic/document.js';
import { esc } from '../logic/format.js';
import { CSV_TYPE, csvName, salesCSV } from '../logic/exports.js';
import { invoicePage, saleDefaults, saleRecord, saleRefusal } from '../logic/sales.js';
import { resolvedLogo } from '../ui/branding.js';
import { downloadText } from '../ui/download.js';
import {
  actionBtn,
  batchOptions,
  bindButton,
  field,
  partyOptions,
  rowButtons,
  selectField,
  setActions,
  textareaField,
} from '../ui/framework.js';
import { records } from '../ui/records.js';

const NO_BATCH = ['', '— প্রযোজ্য নয় —'];

const printButton = (id) =>
  `<button type="button" class="secondary" data-act="print" data-id="${esc(id)}">প্রিন্ট</button>`;

// The page's markup around the cells: the invoice in bold, the unit after the quantity.
const SALE_MARKUP = {
  invoice: (cell) => `<b>${cell}</b>`,
  quantity: (cell, r) => `${cell} ${esc(r.unit)}`,
};

const sales = records('sales', {
  titles: ['নতুন বিক্রয়', 'বিক্রয় সম্পাদনা'],
  start: () => saleDefaults(state),
  fields: (start) => [
    field('চালান', 'invoice', start.invoice),
    field('তারিখ', 'date', start.date, 'date'),
    selectField('বিক্রয়ের ধরন', 'category', SALE_CATEGORIES, start.category),
    selectField('ব্যাচ', 'batchId', [NO_BATCH, ...batchOptions()], start.batchId),
    selectField('ক্রেতা', 'customerId', partyOptions(state.customers), start.customerId),
    field('পরিমাণ', 'quantity', start.quantity, 'number'),
    selectField('ইউনিট', 'unit', SALE_UNITS, start.unit),
    field('দর', 'rate', start.rate, 'number'),
    field('পরিশোধ', 'paid', start.paid, 'number'),
    textareaField('নোট', 'note', start.note),
  ],
  record: (old, form, id) => {
    const rec = saleRecord(state, old, form, id);
    // The figures of the farm as it stands before this save.
    const refusal = saleRefusal(state, old, rec, figures());
    if (refusal) throw new Error(refusal);
    return rec;
  },
  buttons: (r) => `${printButton(r.id)} ${rowButtons(r.id)}`,
  actions: { print: (id) => printInvoice(id) },
});

export function renderSales(c) {
  setActions(actionBtn('addSale', '+ বিক্রয়') + actionBtn('exportSales', 'CSV', 'secondary'));
  c.innerHTML = sales.table('saleTable', { markup: SALE_MARKUP });
  bindButton('addSale', () => saleForm());
  bindButton('exportSales', exportCSV);
}

export const saleForm = sales.form;

/** Opens the sale's invoice in a window of its own, which prints itself; a blocked window does nothing. */
export function printInvoice(id) {
  const sale = state.sales.find((s) => s.id === id);
  if (!sale) return;
  const win = window.open('', '_blank', 'width=760,height=820');
  if (!win) return;
  win.document.open();
  win.document.write(invoicePage(sale, state.settings, resolvedLogo(state.settings)));
  win.document.close();
}

/** Downloads every sale as poultry-farm-sales.csv. */
export function exportCSV() {
  downloadText(csvName('sales'), CSV_TYPE, salesCSV(state));
}

export const saleRowActions = sales.rowActions;
