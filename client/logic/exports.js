// Every list of the farm as columns of plain values, for its CSV file and its sheet of the workbook: the
// columns the page shows, in the page's order and under the page's headers, then the record's id so a row can
// be matched to a backup. Values come from the rows the pages draw (derived figures as numbers) or, where a
// page shows a stand-in ("—" for an empty note), from the record as stored. Document in, plain values out.
import { num } from './values.js';
import { batchCard } from './batches.js';
import { chickRows } from './chicks.js';
import { dailyRows } from './daily.js';
import { eggRows } from './eggs.js';
import { expenseRows } from './expenses.js';
import { customerRows, supplierRows } from './parties.js';
import { paymentRows } from './payments.js';
import { saleRows, csvText } from './sales.js';
import { shedRows } from './sheds.js';

/** @typedef {import('./document.js').FarmDoc} FarmDoc */
/** @typedef {import('./derived.js').FarmFigures} FarmFigures */

/**
 * How a column's values read in a spreadsheet: text, a calendar date, money (two decimals), a count (no
 * decimals), a measured quantity (as many decimals as it has) or a rate in percent.
 * @typedef {'text'|'date'|'money'|'count'|'number'|'rate'} Kind
 */

/**
 * @typedef {object} Column
 * @property {string} header
 * @property {Kind} kind
 * @property {(row: any, rec: any) => unknown} value  from the page's row and the stored record behind it
 */

/**
 * @typedef {object} List
 * @property {string} key  the collection
 * @property {string} file  the list's part of the CSV's file name
 * @property {string} sheet  the workbook sheet's name: the menu's, with "/" (which a sheet name cannot hold) as "-"
 * @property {string} button  id of the page's CSV button; empty for the sales, whose page has its own
 * @property {string} label  the CSV button's text
 * @property {(doc: FarmDoc, fig: FarmFigures, day: string) => any[]} rows  one per record, in stored order
 * @property {Column[]} columns
 */

export const ID_HEADER = 'আইডি';

const col = (header, kind, value) => ({ header, kind, value });
const text = (header, field) => col(header, 'text', (r, rec) => rec[field]);
const fromRow = (header, kind, field) => col(header, kind, (r) => r[field]);
const date = () => col('তারিখ', 'date', (r, rec) => rec.date);
const own = (doc, key) => doc[key];

// A rate the page writes as text ("69.0%", "1.25") as the number it shows.
const rateNumber = (v) => Number.parseFloat(String(v)) || 0;

/** @type {List[]} */
export const LISTS = [
  {
    key: 'sheds',
    file: 'sheds',
    sheet: 'শেড-ঘর',
    button: 'exportSheds',
    label: 'CSV',
    rows: (doc, fig) => shedRows(doc, fig),
    columns: [
      text('শেড', 'name'),
      text('ধরন', 'type'),
      col('ধারণ ক্ষমতা', 'count', (r, rec) => rec.capacity),
      fromRow('বর্তমান', 'count', 'birds'),
      text('স্ট্যাটাস', 'status'),
      text('নোট', 'note'),
    ],
  },
  {
    key: 'batches',
    file: 'batches',
    sheet: 'ব্যাচ-ফ্লক',
    button: 'exportBatches',
    label: 'CSV',
    rows: (doc, fig, day) => doc.batches.map((b) => batchCard(doc, b, day, fig)),
    columns: [
      text('ব্যাচ নম্বর', 'batchNo'),
      text('ধরন', 'type'),
      text('ব্রিড/জাত', 'breed'),
      text('স্ট্যাটাস', 'status'),
      fromRow('বর্তমান পাখি', 'count', 'live'),
      col('শুরুর তারিখ', 'date', (r, rec) => rec.startDate),
      fromRow('বয়স (দিন)', 'count', 'age'),
      text('শেড', 'shed'),
      fromRow('মৃত্যু', 'count', 'deaths'),
      col('মৃত্যু হার (%)', 'rate', (r) => rateNumber(r.rate)),
    ],
  },
  {
    key: 'chickPurchases',
    file: 'chick-purchases',
    sheet: 'বাচ্চা ক্রয়',
    button: 'exportChicks',
    label: 'CSV',
    rows: (doc) => chickRows(doc),
    columns: [
      date(),
      text('ব্যাচ', 'batch'),
      text('সাপ্লায়ার', 'supplier'),
      fromRow('বাচ্চা', 'count', 'birds'),
      fromRow('দর', 'money', 'rate'),
      fromRow('মোট', 'money', 'total'),
      fromRow('পরিশোধ', 'money', 'paid'),
      fromRow('বাকি', 'money', 'due'),
    ],
  },
  {
    key: 'feeds',
    file: 'feed-items',
    sheet: 'খাদ্য-ফিড আইটেম',
    button: 'exportFeedItems',
    label: 'আইটেম CSV',
    rows: (doc, fig) => doc.feeds.map((f) => ({ stock: fig.feedStock(f.id), limit: fig.feedLimit(f) })),
    columns: [
      text('ফিডের নাম', 'name'),
      text('ব্র্যান্ড', 'brand'),
      text('ইউনিট', 'unit'),
      fromRow('স্টক', 'number', 'stock'),
      fromRow('Low Stock সীমা', 'number', 'limit'),
    ],
  },
  {
    key: 'feedPurchases',
    file: 'feed-purchases',
    sheet: 'খাদ্য-ফিড ক্রয়',
    button: 'exportFeedPurchases',
    label: 'ক্রয় CSV',
    rows: (doc) => own(doc, 'feedPurchases'),
    columns: [
      date(),
      text('ফিড', 'feed'),
      col('পরিমাণ (কেজি)', 'number', (r, rec) => rec.quantity),
      col('মোট', 'money', (r, rec) => rec.total),
    ],
  },
  {
    key: 'feedUsage',
    file: 'feed-usage',
    sheet: 'খাদ্য-ফিড ব্যবহার',
    button: 'exportFeedUsage',
    label: 'ব্যবহার CSV',
    rows: (doc) => own(doc, 'feedUsage'),
    columns: [
      date(),
      text('ব্যাচ', 'batch'),
      text('ফিড', 'feed'),
      col('পরিমাণ (কেজি)', 'number', (r, rec) => rec.quantity),
    ],
  },
  {
    key: 'medicines',
    file: 'medicine-items',
    sheet: 'ওষুধ-ভ্যাকসিন আইটেম',
    button: 'exportMedicineItems',
    label: 'আইটেম CSV',
    rows: (doc, fig) => doc.medicines.map((m) => ({ stock: fig.medicineStock(m.id) })),
    columns: [
      text('নাম', 'name'),
      text('ক্যাটাগরি', 'category'),
      col('মেয়াদ', 'date', (r, rec) => rec.expiry),
      fromRow('স্টক', 'number', 'stock'),
      text('ইউনিট', 'unit'),
    ],
  },
  {
    key: 'medicinePurchases',
    file: 'medicine-purchases',
    sheet: 'ওষুধ-ভ্যাকসিন ক্রয়',
    button: 'exportMedicinePurchases',
    label: 'ক্রয় CSV',
    rows: (doc) => own(doc, 'medicinePurchases'),
    columns: [date(), text('ওষুধ/ভ্যাকসিন', 'medicine'), col('পরিমাণ', 'number', (r, rec) => rec.quantity)],
  },
  {
    key: 'treatments',
    file: 'treatments',
    sheet: 'ওষুধ-ভ্যাকসিন প্রয়োগ',
    button: 'exportTreatments',
    label: 'প্রয়োগ CSV',
    rows: (doc) => own(doc, 'treatments'),
    columns: [
      date(),
      text('ব্যাচ', 'batch'),
      text('ওষুধ/ভ্যাকসিন', 'medicine'),
      col('পরিমাণ', 'number', (r, rec) => rec.quantity),
    ],
  },
  {
    key: 'daily',
    file: 'daily',
    sheet: 'দৈনিক রেকর্ড',
    button: 'exportDaily',
    label: 'CSV',
    rows: (doc) => dailyRows(doc),
    columns: [
      date(),
      text('ব্যাচ', 'batch'),
      fromRow('মৃত্যু', 'count', 'mortality'),
      fromRow('কুলিং/বাদ', 'count', 'cull'),
      fromRow('গড় ওজন', 'number', 'avgWeight'),
      fromRow('ফিড', 'number', 'feedKg'),
      fromRow('পানি', 'number', 'waterLitres'),
      fromRow('তাপমাত্রা', 'number', 'temp'),
      text('নোট', 'note'),
    ],
  },
  {
    key: 'eggs',
    file: 'eggs',
    sheet: 'ডিম উৎপাদন',
    button: 'exportEggs',
    label: 'CSV',
    rows: (doc, fig) => eggRows(doc, fig),
    columns: [
      date(),
      text('ব্যাচ', 'batch'),
      fromRow('মোট', 'count', 'total'),
      fromRow('ভাঙা/নষ্ট', 'count', 'broken'),
      fromRow('বিক্রয়যোগ্য', 'count', 'saleable'),
      col('উৎপাদন হার', 'rate', (r) => rateNumber(r.rate)),
      text('নোট', 'note'),
    ],
  },
  {
    // The sales page keeps its own CSV; its sheet in the workbook has the page's columns, the unit beside the
    // quantity, which the page shows in one cell.
    key: 'sales',
    file: 'sales',
    sheet: 'বিক্রয়',
    button: '',
    label: '',
    rows: (doc) => saleRows(doc),
    columns: [
      text('চালান', 'invoice'),
      date(),
      text('ধরন', 'category'),
      text('ব্যাচ', 'batch'),
      text('ক্রেতা', 'customer'),
      fromRow('পরিমাণ', 'number', 'quantity'),
      text('ইউনিট', 'unit'),
      fromRow('দর', 'money', 'rate'),
      fromRow('মোট', 'money', 'total'),
      fromRow('পরিশোধ', 'money', 'paid'),
      fromRow('বাকি', 'money', 'due'),
    ],
  },
  {
    key: 'customers',
    file: 'customers',
    sheet: 'ক্রেতা',
    button: 'exportCustomers',
    label: 'CSV',
    rows: (doc, fig) => customerRows(doc, fig),
    columns: [
      text('ক্রেতা', 'name'),
      text('ফোন', 'phone'),
      text('ঠিকানা', 'address'),
      fromRow('মোট ক্রয়', 'money', 'bought'),
      fromRow('বাকি', 'money', 'due'),
    ],
  },
  {
    key: 'suppliers',
    file: 'suppliers',
    sheet: 'সাপ্লায়ার',
    button: 'exportSuppliers',
    label: 'CSV',
    rows: (doc, fig) => supplierRows(doc, fig),
    columns: [
      text('সাপ্লায়ার', 'name'),
      text('ধরন', 'type'),
      text('ফোন', 'phone'),
      text('ঠিকানা', 'address'),
      fromRow('বর্তমান বাকি', 'money', 'due'),
    ],
  },
  {
    key: 'payments',
    file: 'payments',
    sheet: 'বাকি-পেমেন্ট',
    button: 'exportPayments',
    label: 'CSV',
    rows: (doc) => paymentRows(doc),
    columns: [
      date(),
      fromRow('ধরন', 'text', 'kind'),
      text('পার্টি', 'party'),
      fromRow('পরিমাণ', 'money', 'amount'),
      text('মাধ্যম', 'method'),
      text('নোট', 'note'),
    ],
  },
  {
    key: 'expenses',
    file: 'expenses',
    sheet: 'খরচ',
    button: 'exportExpenses',
    label: 'CSV',
    rows: (doc) => expenseRows(doc),
    columns: [
      date(),
      text('ক্যাটাগরি', 'category'),
      text('বিবরণ', 'title'),
      fromRow('পরিমাণ', 'money', 'amount'),
      text('নোট', 'note'),
    ],
  },
];

const BY_KEY = new Map(LISTS.map((l) => [l.key, l]));

/** The list of the collection `key`. */
export function listOf(key) {
  const list = BY_KEY.get(key);
  if (!list) throw new Error(`no list ${key}`);
  return list;
}

/** The list's headers: the page's, then the id's. */
export const listHeader = (list) => [...list.columns.map((c) => c.header), ID_HEADER];

/** The list's kinds of value, column by column, the id's last. */
export const listKinds = (list) => [...list.columns.map((c) => c.kind), 'text'];

/**
 * The list's values row by row, the id's last.
 * @param {List} list
 * @param {any[]} rows  `list.rows` of the document
 * @param {any[]} records  the stored records, in the same order
 */
export function listValues(list, rows, records) {
  return rows.map((r, i) => {
    const rec = records[i] ?? {};
    return [...list.columns.map((c) => c.value(r, rec)), rec.id];
  });
}

/**
 * The list of the collection `key` as CSV text, written like the sales CSV: every value as stored or as the
 * number the page shows, nothing escaped for spreadsheets, so it reads back as it was.
 * @param {FarmDoc} doc
 * @param {string} key
 * @param {FarmFigures} fig  the figures of doc
 * @param {string} day  today's date
 */
export function listCSV(doc, key, fig, day) {
  const list = listOf(key);
  return csvText(listHeader(list), listValues(list, list.rows(doc, fig, day), doc[list.key]));
}

/** The CSV file's name: "poultry-farm-" and the list's name. */
export const csvName = (key) => `poultry-farm-${listOf(key).file}.csv`;

/** The workbook's file name, by the local date. */
export const workbookName = (day) => `poultry-farm-${day}.xlsx`;

export const SUMMARY_SHEET = 'সারাংশ';

/**
 * The first sheet's lines: the farm's name, address, phone and the date, then the report's figures, each as
 * [label, value, kind]; a line of null is left empty.
 * @param {Partial<import('./document.js').Settings>} settings
 * @param {string} day  the date it is made, YYYY-MM-DD
 * @param {ReturnType<typeof import('./reports.js').reportFigures>} f
 * @returns {([string, unknown, Kind]|null)[]}
 */
export function summaryLines(settings, day, f) {
  const s = settings ?? {};
  return [
    ['খামার', s.businessName, 'text'],
    ['ঠিকানা', s.address, 'text'],
    ['ফোন', s.phone, 'text'],
    ['তারিখ', day, 'date'],
    null,
    ['বিক্রয়', f.sales, 'money'],
    ['বাচ্চা খরচ', f.chickCost, 'money'],
    ['ফিড খরচ', f.feedCost, 'money'],
    ['ওষুধ খরচ', f.medicineCost, 'money'],
    ['অন্যান্য খরচ', f.otherCosts, 'money'],
    ['নিট ফলাফল', f.net, 'money'],
    ['ডিম স্টক', f.eggStock, 'count'],
    ['ক্রেতাদের বাকি', f.customerDues, 'money'],
    ['সাপ্লায়ার বাকি', f.supplierDues, 'money'],
    ['ফিড স্টক (কেজি)', f.feedStock, 'number'],
    ['বর্তমান পাখি', f.birds, 'count'],
  ];
}

/** The report's batch table under the figures: headers, kinds, and a row's values. */
export const BATCH_TABLE = Object.freeze({
  title: 'ব্যাচ পারফরম্যান্স',
  headers: [
    'ব্যাচ',
    'ধরন',
    'বয়স (দিন)',
    'শুরু পাখি',
    'বর্তমান',
    'মৃত্যু',
    'মৃত্যু হার (%)',
    'ফিড ব্যবহার (কেজি)',
    'ডিম',
    'বিক্রয়',
  ],
  kinds: ['text', 'text', 'count', 'count', 'count', 'count', 'rate', 'number', 'count', 'money'],
  values: (r) => [
    r.batchNo,
    r.type,
    r.days,
    num(r.initialBirds),
    r.birds,
    r.deaths,
    rateNumber(r.rate),
    r.feedUsed,
    r.eggs,
    r.sales,
  ],
});
