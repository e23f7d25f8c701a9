// Every list of the farm as columns of plain values, for its CSV file and its sheet of the workbook: the
// columns of its description (lists.js), in the page's order and under the page's headers, then the record's id
// so a row can be matched to a backup. Document in, plain values out.
import { KINDS, fileValue, listOf } from './lists.js';

/** @typedef {import('./document.js').FarmDoc} FarmDoc */
/** @typedef {import('./derived.js').FarmFigures} FarmFigures */
/** @typedef {import('./lists.js').List} List */

export const ID_HEADER = 'আইডি';
export const CSV_TYPE = 'text/csv';

/** The list's headers: the page's, then the id's. */
export const listHeader = (list) => [...list.columns.map((c) => c.header), ID_HEADER];

/** The list's kinds of spreadsheet cell, column by column, the id's last. */
export const listKinds = (list) => [...list.columns.map((c) => KINDS[c.kind].sheet), 'text'];

/**
 * The values of `columns` for each record of `records`, row by row.
 * @param {import('./lists.js').Column[]} columns
 * @param {object[]} records
 * @param {(rec: any) => any} row  a record's row
 */
export const columnValues = (columns, records, row) =>
  records.map((rec) => {
    const r = row(rec);
    return columns.map((c) => fileValue(c, r, rec));
  });

/**
 * The list's values row by row, in stored order, the id's last.
 * @param {List} list
 * @param {FarmDoc} doc
 * @param {FarmFigures} fig  the figures of doc
 * @param {string} day  today's date
 */
export function listValues(list, doc, fig, day) {
  const records = doc[list.key];
  const values = columnValues(list.columns, records, list.row(doc, fig, day));
  for (let i = 0; i < records.length; i++) values[i].push(records[i].id);
  return values;
}

// One quoted field: a missing value is empty, a quote inside is doubled, a number is written as JavaScript
// writes it (Western digits, a point, no grouping, the shortest text that reads back as the same number).
// Numbers and texts without a quote, nearly every field, skip the search and replace.
function csvField(v) {
  if (typeof v === 'number') return `"${v}"`;
  const s = String(v ?? '');
  return s.includes('"') ? `"${s.replaceAll('"', '""')}"` : `"${s}"`;
}

/**
 * CSV text of a header and rows of values: a byte-order mark first, every field quoted, rows joined by a line
 * feed with none after the last. Every list's CSV is written by this one writer.
 * @param {unknown[]} header
 * @param {unknown[][]} rows
 */
export function csvText(header, rows) {
  const lines = new Array(rows.length + 1);
  lines[0] = header.map(csvField).join(',');
  for (let i = 0; i < rows.length; i++) lines[i + 1] = rows[i].map(csvField).join(',');
  return `\uFEFF${lines.join('\n')}`;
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
  return csvText(listHeader(list), listValues(list, doc, fig, day));
}

/**
 * Every sale as CSV text, in stored order under its English header row, without the id: the date as stored
 * and an empty batch as an empty field.
 * @param {FarmDoc} doc
 */
export function salesCSV(doc) {
  const { columns, row } = listOf('sales');
  return csvText(
    columns.map((c) => c.csv),
    columnValues(columns, doc.sales, row(doc)),
  );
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
 * @returns {([string, unknown, import('./lists.js').SheetKind]|null)[]}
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
