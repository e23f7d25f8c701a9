// The sales page: every sale with what is still owed on it, the sale form (which the quick button "+ বিক্রয়"
// also opens over any page), the printed invoice of one sale in a window of its own, and the CSV export.
import { state, figures } from '../app/state.js';
import { SALE_CATEGORIES, SALE_UNITS } from '../logic/document.js';
import { esc, fmtDate, money, qty } from '../logic/format.js';
import {
  CSV_NAME,
  CSV_TYPE,
  invoicePage,
  saleDefaults,
  saleRecord,
  saleRefusal,
  saleRows,
  salesCSV,
} from '../logic/sales.js';
import { resolvedLogo } from '../ui/branding.js';
import { downloadText } from '../ui/download.js';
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

const NO_BATCH = ['', '— প্রযোজ্য নয় —'];

const HEADERS = ['চালান', 'তারিখ', 'ধরন', 'ব্যাচ', 'ক্রেতা', 'পরিমাণ', 'দর', 'মোট', 'পরিশোধ', 'বাকি', 'অ্যাকশন'];

const cells = (r) => [
  `<b>${esc(r.invoice)}</b>`,
  fmtDate(r.date),
  esc(r.category),
  r.batch ? esc(r.batch) : '—',
  esc(r.customer),
  `${qty(r.quantity)} ${esc(r.unit)}`,
  money(r.rate),
  money(r.total),
  money(r.paid),
  money(r.due),
  `<button type="button" class="secondary" data-act="print" data-id="${esc(r.id)}">প্রিন্ট</button> ${rowButtons(r.id)}`,
];

export function renderSales(c) {
  setActions(actionBtn('addSale', '+ বিক্রয়') + actionBtn('exportSales', 'CSV', 'secondary'));
  c.innerHTML = dataTable('saleTable', HEADERS, saleRows(state), cells);
  bindButton('addSale', () => saleForm());
  bindButton('exportSales', exportCSV);
}

export function saleForm(id) {
  const { old, recordId } = formRecord('sales', id);
  const start = old ?? saleDefaults(state);
  const body = [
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
  ].join('');
  modal(old ? 'বিক্রয় সম্পাদনা' : 'নতুন বিক্রয়', body, (form) => {
    const rec = saleRecord(state, old, form, recordId);
    // The figures of the farm as it stands before this save.
    const refusal = saleRefusal(state, old, rec, figures());
    if (refusal) throw new Error(refusal);
    upsert('sales', rec);
  });
}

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
  downloadText(CSV_NAME, CSV_TYPE, salesCSV(state));
}

export const saleRowActions = {
  print: (id) => printInvoice(id),
  edit: (id) => saleForm(id),
  delete: (id) => del('sales', id),
};
