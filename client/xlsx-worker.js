// The workbook writer, run in a worker of its own so a farm of many years is made without holding up the
// window. The window sends the farm collection by collection, in parts; at the end the worker reads the
// sheets from it, reports each sheet done, and answers with the finished file. Loaded only when a workbook is
// asked for: it carries the spreadsheet library, which the window itself never needs.
import writeXlsxFile from 'write-excel-file/universal';
import { COLLECTIONS } from './logic/document.js';
import { workbookSheets } from './logic/workbook.js';

/** The worker's own scope: what it is sent, and where it answers. */
const worker = /** @type {{postMessage(msg: unknown): void, onmessage: unknown}} */ (/** @type {unknown} */ (self));

/** @type {any} the farm as it arrives, list by list */
let doc = {};

async function finish({ day, printed }) {
  const sheets = workbookSheets(doc, day, printed, (done, all) => worker.postMessage({ type: 'progress', done, all }));
  doc = {};
  return writeXlsxFile(sheets).toBlob();
}

worker.onmessage = async ({ data: msg }) => {
  try {
    if (msg.type === 'settings') {
      doc = { version: 1, settings: msg.settings };
      for (const key of COLLECTIONS) doc[key] = [];
    } else if (msg.type === 'records') doc[msg.key].push(...msg.records);
    else if (msg.type === 'end') worker.postMessage({ type: 'done', blob: await finish(msg) });
  } catch (e) {
    doc = {};
    worker.postMessage({ type: 'error', message: String(e?.message ?? e) });
  }
};
