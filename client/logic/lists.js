// Every list of the farm, described once: its label (the menu's), its part of the CSV file's name, its CSV
// button, how a record becomes the row a page shows, and its columns, each with its header, its kind and where
// its value comes from. The page's table, the list's CSV, its sheet of the workbook and the menu all read
// this; a page adds only markup around the cells (a bold name, a coloured tag). Adding a column to a list is
// one line here. Document in, plain values and markup out.
import { num } from './values.js';
import { bnBird, eggsFmt, esc, fmtDate, kg, money, qty } from './format.js';
import { batchCard } from './batches.js';
import { chickRow } from './chicks.js';
import { dailyRow } from './daily.js';
import { eggRow } from './eggs.js';
import { expenseRow } from './expenses.js';
import { customerRow, supplierRow } from './parties.js';
import { paymentRow } from './payments.js';
import { batchPerformance } from './reports.js';
import { saleRow } from './sales.js';
import { shedRow } from './sheds.js';

/** @typedef {import('./document.js').FarmDoc} FarmDoc */
/** @typedef {import('./derived.js').FarmFigures} FarmFigures */

/**
 * How a column's values read in a spreadsheet: text, a calendar date, money (two decimals), a count (no
 * decimals), a measured quantity (as many decimals as it has) or a rate in percent.
 * @typedef {'text'|'date'|'money'|'count'|'number'|'rate'} SheetKind
 */

// A rate the page writes as text ("69.0%", "1.25") as the number it shows.
const rateNumber = (v) => Number.parseFloat(String(v)) || 0;

/**
 * The kinds of value a column holds: how a page's cell shows it (markup, every stored text escaped), what kind
 * of spreadsheet cell it makes, and, where the page shows a text for it, the value a file holds instead.
 * @type {Record<string, {sheet: SheetKind, cell: (v: any) => string, value?: (v: any) => unknown}>}
 */
export const KINDS = Object.freeze({
  text: { sheet: 'text', cell: (v) => esc(v) },
  date: { sheet: 'date', cell: (v) => fmtDate(v) },
  money: { sheet: 'money', cell: (v) => money(v) },
  count: { sheet: 'count', cell: (v) => qty(v) },
  birds: { sheet: 'count', cell: (v) => bnBird(v) },
  eggs: { sheet: 'count', cell: (v) => eggsFmt(v) },
  days: { sheet: 'count', cell: (v) => `${v} দিন` },
  quantity: { sheet: 'number', cell: (v) => qty(v) },
  kg: { sheet: 'number', cell: (v) => kg(v) },
  litres: { sheet: 'number', cell: (v) => `${qty(v)} লি.` },
  celsius: { sheet: 'number', cell: (v) => `${qty(v)}°C` },
  rate: { sheet: 'rate', cell: (v) => esc(v), value: rateNumber },
});

/**
 * One column. The page shows the row's value (`value` of the row, or its field `name`); a file holds the same,
 * or, for a `stored` column, the stored record's own field, where the row shows a stand-in ("—" for an empty
 * note) or has no such field (the page then shows the record's field too).
 * @typedef {object} Column
 * @property {string} name  the field
 * @property {string} header
 * @property {keyof typeof KINDS} kind
 * @property {boolean} stored
 * @property {boolean} page  false: in the files only (the page shows it in another column's cell)
 * @property {(row: any) => unknown} [value]
 * @property {string} [csv]  its header in a CSV of its own (the sales)
 */

/**
 * @param {string} name
 * @param {string} header
 * @param {keyof typeof KINDS} kind
 * @param {Partial<Column>} [more]
 * @returns {Column}
 */
const column = (name, header, kind, more = {}) => ({ name, header, kind, stored: false, page: true, ...more });
/** A column of the stored record's own field. */
const stored = (name, header, kind = 'text', more = {}) => column(name, header, kind, { stored: true, ...more });
/** A column of the row's field: a figure worked out for the row. */
const shown = column;
const date = () => stored('date', 'তারিখ', 'date');
const note = () => stored('note', 'নোট');

/** The record itself as its row: lists the pages show only as recent lines. */
const itself = () => (r) => r;

/**
 * @typedef {object} List
 * @property {string} key  the collection
 * @property {string} page  the id of the page that shows it
 * @property {string} label  the menu's label of that page
 * @property {string} [part]  which of its page's lists it is, where the page shows several
 * @property {string} file  the list's part of the CSV file's name
 * @property {string} button  id of the page's CSV button; empty for the sales, whose page has its own
 * @property {string} buttonLabel  the CSV button's text
 * @property {(doc: FarmDoc, fig?: FarmFigures, day?: string) => (rec: any) => any} row  a record's row
 * @property {Column[]} columns  in the page's order
 */

const FEED_PAGE = 'খাদ্য/ফিড';
const MEDICINE_PAGE = 'ওষুধ/ভ্যাকসিন';

/** @type {List[]} */
export const LISTS = [
  {
    key: 'sheds',
    page: 'sheds',
    label: 'শেড/ঘর',
    file: 'sheds',
    button: 'exportSheds',
    buttonLabel: 'CSV',
    row: (doc, fig) => shedRow(doc, fig),
    columns: [
      stored('name', 'শেড'),
      stored('type', 'ধরন'),
      stored('capacity', 'ধারণ ক্ষমতা', 'birds'),
      shown('birds', 'বর্তমান', 'birds'),
      stored('status', 'স্ট্যাটাস'),
      note(),
    ],
  },
  {
    // The page shows the batches as cards of its own.
    key: 'batches',
    page: 'batches',
    label: 'ব্যাচ/ফ্লক',
    file: 'batches',
    button: 'exportBatches',
    buttonLabel: 'CSV',
    row: (doc, fig, day) => (b) => batchCard(doc, b, day, fig),
    columns: [
      stored('batchNo', 'ব্যাচ নম্বর'),
      stored('type', 'ধরন'),
      stored('breed', 'ব্রিড/জাত'),
      stored('status', 'স্ট্যাটাস'),
      shown('live', 'বর্তমান পাখি', 'birds'),
      stored('startDate', 'শুরুর তারিখ', 'date'),
      shown('age', 'বয়স (দিন)', 'days'),
      stored('shed', 'শেড'),
      shown('deaths', 'মৃত্যু', 'count'),
      shown('rate', 'মৃত্যু হার (%)', 'rate'),
    ],
  },
  {
    key: 'chickPurchases',
    page: 'chicks',
    label: 'বাচ্চা ক্রয়',
    file: 'chick-purchases',
    button: 'exportChicks',
    buttonLabel: 'CSV',
    row: () => chickRow,
    columns: [
      date(),
      stored('batch', 'ব্যাচ'),
      stored('supplier', 'সাপ্লায়ার'),
      shown('birds', 'বাচ্চা', 'birds'),
      shown('rate', 'দর', 'money'),
      shown('total', 'মোট', 'money'),
      shown('paid', 'পরিশোধ', 'money'),
      shown('due', 'বাকি', 'money'),
    ],
  },
  {
    key: 'feeds',
    page: 'feed',
    label: FEED_PAGE,
    part: 'আইটেম',
    file: 'feed-items',
    button: 'exportFeedItems',
    buttonLabel: 'আইটেম CSV',
    row: (doc, fig) => (f) => ({ stock: fig.feedStock(f.id), limit: fig.feedLimit(f) }),
    columns: [
      stored('name', 'ফিডের নাম'),
      stored('brand', 'ব্র্যান্ড'),
      stored('unit', 'ইউনিট'),
      shown('stock', 'স্টক', 'quantity'),
      shown('limit', 'Low Stock সীমা', 'quantity'),
    ],
  },
  {
    key: 'feedPurchases',
    page: 'feed',
    label: FEED_PAGE,
    part: 'ক্রয়',
    file: 'feed-purchases',
    button: 'exportFeedPurchases',
    buttonLabel: 'ক্রয় CSV',
    row: itself,
    columns: [
      date(),
      stored('feed', 'ফিড'),
      stored('quantity', 'পরিমাণ (কেজি)', 'quantity'),
      stored('total', 'মোট', 'money'),
    ],
  },
  {
    key: 'feedUsage',
    page: 'feed',
    label: FEED_PAGE,
    part: 'ব্যবহার',
    file: 'feed-usage',
    button: 'exportFeedUsage',
    buttonLabel: 'ব্যবহার CSV',
    row: itself,
    columns: [date(), stored('batch', 'ব্যাচ'), stored('feed', 'ফিড'), stored('quantity', 'পরিমাণ (কেজি)', 'quantity')],
  },
  {
    key: 'medicines',
    page: 'medicine',
    label: MEDICINE_PAGE,
    part: 'আইটেম',
    file: 'medicine-items',
    button: 'exportMedicineItems',
    buttonLabel: 'আইটেম CSV',
    row: (doc, fig) => (m) => ({ stock: fig.medicineStock(m.id) }),
    columns: [
      stored('name', 'নাম'),
      stored('category', 'ক্যাটাগরি'),
      stored('expiry', 'মেয়াদ', 'date'),
      shown('stock', 'স্টক', 'quantity'),
      stored('unit', 'ইউনিট'),
    ],
  },
  {
    key: 'medicinePurchases',
    page: 'medicine',
    label: MEDICINE_PAGE,
    part: 'ক্রয়',
    file: 'medicine-purchases',
    button: 'exportMedicinePurchases',
    buttonLabel: 'ক্রয় CSV',
    row: itself,
    columns: [date(), stored('medicine', 'ওষুধ/ভ্যাকসিন'), stored('quantity', 'পরিমাণ', 'quantity')],
  },
  {
    key: 'treatments',
    page: 'medicine',
    label: MEDICINE_PAGE,
    part: 'প্রয়োগ',
    file: 'treatments',
    button: 'exportTreatments',
    buttonLabel: 'প্রয়োগ CSV',
    row: itself,
    columns: [
      date(),
      stored('batch', 'ব্যাচ'),
      stored('medicine', 'ওষুধ/ভ্যাকসিন'),
      stored('quantity', 'পরিমাণ', 'quantity'),
    ],
  },
  {
    key: 'daily',
    page: 'daily',
    label: 'দৈনিক রেকর্ড',
    file: 'daily',
    button: 'exportDaily',
    buttonLabel: 'CSV',
    row: (doc) => dailyRow(doc),
    columns: [
      date(),
      stored('batch', 'ব্যাচ'),
      shown('mortality', 'মৃত্যু', 'count'),
      shown('cull', 'কুলিং/বাদ', 'count'),
      shown('avgWeight', 'গড় ওজন', 'kg'),
      shown('feedKg', 'ফিড', 'kg'),
      shown('waterLitres', 'পানি', 'litres'),
      shown('temp', 'তাপমাত্রা', 'celsius'),
      note(),
    ],
  },
  {
    key: 'eggs',
    page: 'eggs',
    label: 'ডিম উৎপাদন',
    file: 'eggs',
    button: 'exportEggs',
    buttonLabel: 'CSV',
    row: (doc, fig) => eggRow(doc, fig),
    columns: [
      date(),
      stored('batch', 'ব্যাচ'),
      shown('total', 'মোট', 'eggs'),
      shown('broken', 'ভাঙা/নষ্ট', 'eggs'),
      shown('saleable', 'বিক্রয়যোগ্য', 'eggs'),
      shown('rate', 'উৎপাদন হার', 'rate'),
      note(),
    ],
  },
  {
    // The sales CSV is a file of its own: English headers and no id column.
    key: 'sales',
    page: 'sales',
    label: 'বিক্রয়',
    file: 'sales',
    button: '',
    buttonLabel: '',
    row: () => saleRow,
    columns: [
      stored('invoice', 'চালান', 'text', { csv: 'Invoice' }),
      stored('date', 'তারিখ', 'date', { csv: 'Date' }),
      stored('category', 'ধরন', 'text', { csv: 'Category' }),
      stored('batch', 'ব্যাচ', 'text', { csv: 'Batch' }),
      stored('customer', 'ক্রেতা', 'text', { csv: 'Customer' }),
      shown('quantity', 'পরিমাণ', 'quantity', { csv: 'Quantity' }),
      stored('unit', 'ইউনিট', 'text', { csv: 'Unit', page: false }),
      shown('rate', 'দর', 'money', { csv: 'Rate' }),
      shown('total', 'মোট', 'money', { csv: 'Total' }),
      shown('paid', 'পরিশোধ', 'money', { csv: 'Paid' }),
      shown('due', 'বাকি', 'money', { csv: 'Due' }),
    ],
  },
  {
    key: 'customers',
    page: 'customers',
    label: 'ক্রেতা',
    file: 'customers',
    button: 'exportCustomers',
    buttonLabel: 'CSV',
    row: (doc, fig) => customerRow(fig),
    columns: [
      stored('name', 'ক্রেতা'),
      stored('phone', 'ফোন'),
      stored('address', 'ঠিকানা'),
      shown('bought', 'মোট ক্রয়', 'money'),
      shown('due', 'বাকি', 'money'),
    ],
  },
  {
    key: 'suppliers',
    page: 'suppliers',
    label: 'সাপ্লায়ার',
    file: 'suppliers',
    button: 'exportSuppliers',
    buttonLabel: 'CSV',
    row: (doc, fig) => supplierRow(fig),
    columns: [
      stored('name', 'সাপ্লায়ার'),
      stored('type', 'ধরন'),
      stored('phone', 'ফোন'),
      stored('address', 'ঠিকানা'),
      shown('due', 'বর্তমান বাকি', 'money'),
    ],
  },
  {
    key: 'payments',
    page: 'payments',
    label: 'বাকি/পেমেন্ট',
    file: 'payments',
    button: 'exportPayments',
    buttonLabel: 'CSV',
    row: () => paymentRow,
    columns: [
      date(),
      shown('kind', 'ধরন', 'text'),
      stored('party', 'পার্টি'),
      shown('amount', 'পরিমাণ', 'money'),
      stored('method', 'মাধ্যম'),
      note(),
    ],
  },
  {
    key: 'expenses',
    page: 'expenses',
    label: 'খরচ',
    file: 'expenses',
    button: 'exportExpenses',
    buttonLabel: 'CSV',
    row: () => expenseRow,
    columns: [
      date(),
      stored('category', 'ক্যাটাগরি'),
      stored('title', 'বিবরণ'),
      shown('amount', 'পরিমাণ', 'money'),
      note(),
    ],
  },
];

/**
 * The reports page's table of every batch's performance, which the workbook's first sheet repeats.
 * @type {{title: string, rows: typeof batchPerformance, columns: Column[]}}
 */
export const BATCH_PERFORMANCE = Object.freeze({
  title: 'ব্যাচ পারফরম্যান্স',
  rows: batchPerformance,
  columns: [
    shown('batchNo', 'ব্যাচ', 'text'),
    shown('type', 'ধরন', 'text'),
    shown('days', 'বয়স', 'days'),
    shown('initialBirds', 'শুরু পাখি', 'birds', { value: (r) => num(r.initialBirds) }),
    shown('birds', 'বর্তমান', 'birds'),
    shown('deaths', 'মৃত্যু', 'count'),
    shown('rate', 'মৃত্যু হার', 'rate', { value: (r) => `${r.rate}%` }),
    shown('feedUsed', 'ফিড ব্যবহার', 'kg'),
    shown('eggs', 'ডিম', 'eggs'),
    shown('sales', 'বিক্রয়', 'money'),
  ],
});

const BY_KEY = new Map(LISTS.map((l) => [l.key, l]));

/** The list of the collection `key`. */
export function listOf(key) {
  const list = BY_KEY.get(key);
  if (!list) throw new Error(`no list ${key}`);
  return list;
}

/** The menu's label of a page that shows lists; undefined for any other page. */
export const menuLabel = (page) => LISTS.find((l) => l.page === page)?.label;

/** The list's sheet in the workbook: its label and part, with "/" (which a sheet name cannot hold) as "-". */
export const sheetName = (list) => (list.part ? `${list.label} ${list.part}` : list.label).replaceAll('/', '-');

/** What the page shows in a column for a row and the stored record behind it. */
function shownValue(c, row, rec) {
  if (c.value) return c.value(row);
  return c.stored ? (row[c.name] ?? rec[c.name]) : row[c.name];
}

/** What a file holds in a column for a row and the stored record behind it. */
export function fileValue(c, row, rec) {
  const v = c.stored ? rec[c.name] : shownValue(c, row, rec);
  const kind = KINDS[c.kind];
  return kind.value ? kind.value(v) : v;
}

/**
 * The columns a page's table draws, each as its header and the cell markup of a row and the stored record
 * behind it; `markup`, by column name, wraps a cell in the page's own markup, given the cell and the row.
 * @param {Column[]} columns
 * @param {Record<string, (cell: string, row: any) => string>} [markup]
 * @returns {{head: string, cell: (row: any, rec: any) => string}[]}
 */
export function pageColumns(columns, markup = {}) {
  return columns
    .filter((c) => c.page)
    .map((c) => {
      const format = KINDS[c.kind].cell;
      const wrap = markup[c.name];
      return {
        head: c.header,
        cell: wrap
          ? (row, rec) => wrap(format(shownValue(c, row, rec)), row)
          : (row, rec) => format(shownValue(c, row, rec)),
      };
    });
}
