// The workbook writer, run in a worker of its own so a farm of many years is written without holding up the
// window. The window sends the sheets one by one, each as its name, headers and kinds of value and then its
// rows of plain values in parts; at the end the worker answers with the finished file. Loaded only when the
// workbook is asked for: it carries the spreadsheet library, which the window itself never needs.
import writeXlsxFile from 'write-excel-file/universal';
import { cellOf, columnWidths, headerCell } from './logic/workbook.js';

/**
 * @typedef {object} SheetStart
 * @property {'sheet'} type
 * @property {string} name
 * @property {string[]|null} header  the header row, bold and frozen; none on the summary
 * @property {string[]|null} kinds  each column's kind; null when every value comes as [value, kind]
 */

const sheets = [];

function addRows(rows) {
  const sheet = sheets[sheets.length - 1];
  for (const values of rows) {
    const row = new Array(values.length);
    for (let j = 0; j < values.length; j++) {
      row[j] = sheet.kinds ? cellOf(values[j], sheet.kinds[j]) : cellOf(values[j]?.[0], values[j]?.[1]);
    }
    sheet.data.push(row);
  }
}

async function finish() {
  const parts = sheets.map((s) => ({
    sheet: s.name,
    data: s.data.length ? s.data : [[null]],
    columns: columnWidths(s.data),
    ...(s.frozen ? { stickyRowsCount: 1 } : {}),
  }));
  const blob = await writeXlsxFile(parts).toBlob();
  sheets.length = 0;
  return blob;
}

self.onmessage = async ({ data: msg }) => {
  try {
    if (msg.type === 'sheet') {
      const data = msg.header ? [msg.header.map(headerCell)] : [];
      sheets.push({ name: msg.name, kinds: msg.kinds, data, frozen: Boolean(msg.header) });
    } else if (msg.type === 'rows') {
      addRows(msg.rows);
    } else if (msg.type === 'end') {
      self.postMessage({ type: 'done', blob: await finish() });
    }
  } catch (e) {
    sheets.length = 0;
    self.postMessage({ type: 'error', message: String(e?.message ?? e) });
  }
};
