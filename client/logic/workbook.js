// The farm as the sheets of one workbook: each value as the kind of cell its column holds (numbers as numbers,
// dates as dates, everything else as text exactly as stored), header rows in bold, and column widths that fit
// the longest text of each column. Document in, the spreadsheet writer's sheet descriptions out.
import { farmFigures } from './derived.js';
import { reportFigures } from './reports.js';
import { BATCH_PERFORMANCE, KINDS, LISTS, sheetName } from './lists.js';
import { SUMMARY_SHEET, columnValues, listHeader, listKinds, listValues, summaryLines } from './exports.js';

/**
 * A cell as the spreadsheet writer takes it: its type (String, Number or Date), its value, and its number format
 * or weight where it has one.
 * @typedef {{type: StringConstructor|NumberConstructor|DateConstructor, value: any, format?: string, fontWeight?: 'bold'}} Cell
 */
/** @typedef {import('./lists.js').SheetKind} Kind */

/** Number formats by kind of value: money with two decimals, counts with none. */
export const FORMATS = Object.freeze({ money: '#,##0.00', count: '#,##0', rate: '0.00', date: 'yyyy-mm-dd' });

const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

/** The calendar date of a YYYY-MM-DD text as a Date at UTC midnight (which the writer counts in days), or null. */
export function dateOf(v) {
  const m = DAY.exec(typeof v === 'string' ? v : '');
  if (!m) return null;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const date = new Date(Date.UTC(y, mo - 1, d));
  // 2026-02-30 is no date: it stays the text it is.
  return date.getUTCMonth() === mo - 1 && date.getUTCDate() === d && y >= 1900 ? date : null;
}

/**
 * One cell: a number of a numeric column as a number, a real date of a date column as a date, anything else
 * as text (a text starting with "=" stays text, never a formula); nothing for a missing or empty value.
 * @param {unknown} v
 * @param {Kind} kind
 * @returns {Cell|null}
 */
export function cellOf(v, kind) {
  if (v === undefined || v === null || v === '') return null;
  if (kind === 'date') {
    const date = dateOf(v);
    if (date) return { type: Date, value: date, format: FORMATS.date };
  } else if (kind !== 'text' && typeof v === 'number' && Number.isFinite(v)) {
    const format = FORMATS[kind];
    return format ? { type: Number, value: v, format } : { type: Number, value: v };
  }
  return { type: String, value: String(v) };
}

/** @type {(text: unknown) => Cell} */
export const headerCell = (text) => ({ type: String, value: String(text), fontWeight: 'bold' });

// Bengali vowel signs, the virama and the other marks written on a letter take no room of their own.
const MARK = /[\u0981-\u0983\u09bc\u09be-\u09cd\u09d7\u09e2\u09e3\u200c\u200d]/g;
const BENGALI = /[\u0980-\u09ff]/g;

/** Roughly how many characters of the sheet's default font a text is wide: a Bengali letter is wider. */
export function textWidth(s) {
  const bare = s.replace(MARK, '');
  const bengali = bare.match(BENGALI)?.length ?? 0;
  return bare.length + bengali * 0.4;
}

const MIN_WIDTH = 6;
const MAX_WIDTH = 60;

// How wide a cell is shown: a number as its format writes it, a date as YYYY-MM-DD.
function shownWidth(cell) {
  if (!cell) return 0;
  if (cell.type === Date) return 10;
  if (cell.type === Number) {
    const digits = Math.trunc(Math.abs(cell.value)).toString().length;
    return digits + Math.floor((digits - 1) / 3) + (cell.format === FORMATS.count ? 0 : 3) + (cell.value < 0 ? 1 : 0);
  }
  return textWidth(cell.value);
}

/**
 * Widths of the columns, in characters, for a sheet's rows of cells (the header row among them): the widest
 * cell of each column with a little room, within bounds, so a long note does not make a column a screen wide.
 * @param {(Cell|null)[][]} rows
 */
export function columnWidths(rows) {
  const widths = [];
  for (const row of rows) {
    for (let j = 0; j < row.length; j++) {
      const w = shownWidth(row[j]) * (row[j]?.fontWeight ? 1.1 : 1);
      if (!(w <= (widths[j] ?? 0))) widths[j] = w;
    }
  }
  return widths.map((w) => ({ width: Math.min(MAX_WIDTH, Math.max(MIN_WIDTH, Math.ceil(w + 2))) }));
}

/**
 * Every sheet of the farm's workbook, as the spreadsheet writer takes them: first the summary (the farm, the
 * date it was made and the report's figures, then the report's batch table), then every list in menu order,
 * each under its bold, frozen header row.
 * @param {import('./document.js').FarmDoc} doc
 * @param {string} day  today's date, for the batches' ages
 * @param {string} printed  the local date the workbook is made
 * @param {(done: number, all: number) => void} [onSheet]  told after each sheet
 */
export function workbookSheets(doc, day, printed, onSheet = () => {}) {
  const fig = farmFigures(doc);
  const pair = (label, value, kind) => [headerCell(label), cellOf(value, kind)];
  /** @type {(Cell|null)[][]} */
  const summary = summaryLines(doc.settings, printed, reportFigures(doc, fig)).map((l) => (l ? pair(...l) : []));
  const { title, rows, columns } = BATCH_PERFORMANCE;
  summary.push([], [headerCell(title)], columns.map((c) => headerCell(c.header)));
  for (const values of columnValues(columns, rows(doc, day, fig), (r) => r)) {
    summary.push(values.map((v, j) => cellOf(v, KINDS[columns[j].kind].sheet)));
  }
  const sheets = [{ sheet: SUMMARY_SHEET, data: summary, columns: columnWidths(summary) }];
  onSheet(1, LISTS.length + 1);
  for (const list of LISTS) {
    const kinds = listKinds(list);
    /** @type {(Cell|null)[][]} */
    const data = [listHeader(list).map(headerCell)];
    for (const values of listValues(list, doc, fig, day)) {
      data.push(values.map((v, j) => cellOf(v, kinds[j])));
    }
    sheets.push({ sheet: sheetName(list), data, columns: columnWidths(data), stickyRowsCount: 1 });
    onSheet(sheets.length, LISTS.length + 1);
  }
  return sheets;
}
