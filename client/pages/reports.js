// The reports page: income and every cost since the records began, the net result, each batch's performance,
// the dues and the stock. It prints through the browser, with a heading on paper only saying whose farm it is
// and when it was printed; and it downloads the whole farm as one workbook.
import { state, figures } from '../app/state.js';
import { today } from '../logic/values.js';
import { batchPerformance, reportFigures } from '../logic/reports.js';
import {
  BATCH_TABLE,
  LISTS,
  SUMMARY_SHEET,
  listHeader,
  listKinds,
  listValues,
  localDay,
  summaryLines,
  workbookName,
} from '../logic/exports.js';
import { bnBird, eggsFmt, esc, fmtDate, kg, money, qty } from '../logic/format.js';
import { actionBtn, bindButton, setActions, stat, toast } from '../ui/framework.js';
import { dataTable } from '../ui/table.js';
import { downloadText } from '../ui/download.js';

const ROW_GAP = 'margin-top:10px';

const line = (label, value) => `<div class="reportline"><span>${label}</span><b>${value}</b></div>`;

const BATCH_HEADERS = ['ব্যাচ', 'ধরন', 'বয়স', 'শুরু পাখি', 'বর্তমান', 'মৃত্যু', 'মৃত্যু হার', 'ফিড ব্যবহার', 'ডিম', 'বিক্রয়'];

const batchCells = (r) => [
  esc(r.batchNo),
  esc(r.type),
  `${r.days} দিন`,
  bnBird(r.initialBirds),
  bnBird(r.birds),
  qty(r.deaths),
  `${r.rate}%`,
  kg(r.feedUsed),
  eggsFmt(r.eggs),
  money(r.sales),
];

// The heading of the printed report; the screen never shows it.
const printHead = (s) => `<div class="print-only" id="reportPrintHead">
  <h2>${esc(s?.businessName)}</h2>
  <div>${esc(s?.address)}</div>
  <div>${esc(s?.phone)}</div>
  <div>প্রিন্টের তারিখ: <span id="reportPrintDate">${fmtDate(localDay())}</span></div>
</div>`;

// A report printed on a later day than it was drawn still carries the day it is printed.
if (typeof window !== 'undefined') {
  window.addEventListener('beforeprint', () => {
    const el = document.getElementById('reportPrintDate');
    if (el) el.textContent = fmtDate(localDay());
  });
}

export function renderReports(c) {
  setActions(actionBtn('printReport', 'প্রিন্ট', 'secondary') + actionBtn('exportWorkbook', 'Excel', 'secondary'));
  const fig = figures();
  const f = reportFigures(state, fig);
  const rows = batchPerformance(state, today(), fig);

  c.innerHTML = `${printHead(state.settings)}
<div class="grid g4">
  ${stat('বিক্রয়', money(f.sales), 'সকল বিক্রয়', 'var(--gold)')}
  ${stat('বাচ্চা খরচ', money(f.chickCost), 'হ্যাচারি', 'var(--green)')}
  ${stat('ফিড খরচ', money(f.feedCost), 'খাদ্য', 'var(--green)')}
  ${stat('ওষুধ খরচ', money(f.medicineCost), 'ওষুধ/ভ্যাকসিন', 'var(--pink)')}
</div>
<div class="grid g3" style="${ROW_GAP}">
  ${stat('অন্যান্য খরচ', money(f.otherCosts), 'দৈনিক খরচ', 'var(--red)')}
  ${stat('নিট ফলাফল', money(f.net), 'বিক্রয় - সব খরচ', f.net >= 0 ? 'var(--green)' : 'var(--red)')}
  ${stat('ডিম স্টক', eggsFmt(f.eggStock), 'উৎপাদন - বিক্রয়', 'var(--gold)')}
</div>
<div class="card" id="reportBatches" style="${ROW_GAP}"><h3>ব্যাচ পারফরম্যান্স</h3>
  ${dataTable('batchTable', BATCH_HEADERS, rows, batchCells)}
</div>
<div class="grid g2" style="${ROW_GAP}">
  <div class="card" id="reportDues"><h3>বাকি</h3>
    ${line('ক্রেতাদের বাকি', money(f.customerDues))}
    ${line('সাপ্লায়ার বাকি', money(f.supplierDues))}
  </div>
  <div class="card" id="reportStock"><h3>স্টক</h3>
    ${line('ফিড', kg(f.feedStock))}
    ${line('ডিম', eggsFmt(f.eggStock))}
    ${line('বর্তমান পাখি', bnBird(f.birds))}
  </div>
</div>`;
  bindButton('printReport', () => window.print());
  bindButton('exportWorkbook', exportWorkbook);
  showProgress();
}

// --- The workbook -------------------------------------------------------------------------------------------
// The rows are read here, a slice at a time, and handed to the writer's worker (poultry-xlsx.js), which makes
// the file; the window stays free in between, and the button tells how far it is.

const WORKER_FILE = 'poultry-xlsx.js';
const XLSX_TYPE = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';
// Rows go to the worker in parts of SLICE_ROWS; the window is let go once a turn has taken SLICE_MS.
const SLICE_ROWS = 500;
const SLICE_MS = 25;
const BUILDING = 'তৈরি হচ্ছে…';
const FAILED = 'Excel ফাইল তৈরি করা যায়নি';

// Percent done while a workbook is being made, else null.
let progress = null;

function showProgress() {
  const btn = document.getElementById('exportWorkbook');
  if (!btn) return;
  btn.disabled = progress !== null;
  btn.textContent = progress === null ? 'Excel' : `${BUILDING} ${progress}%`;
}

const pause = () => new Promise((resolve) => setTimeout(resolve, 0));

/**
 * Sends every sheet to `post`: the summary (the farm, the date and the report's figures, then the batch
 * table), then every list in menu order. Reads the farm as it stood when the button was pressed.
 * @param {(msg: object) => void} post
 * @param {(done: number, all: number) => void} onProgress
 */
async function sendSheets(post, onProgress) {
  const doc = { ...state };
  for (const list of LISTS) doc[list.key] = state[list.key].slice();
  const fig = figures();
  const day = today();
  const printed = localDay();

  post({ type: 'sheet', name: SUMMARY_SHEET, header: null, kinds: null });
  const lines = summaryLines(doc.settings, printed, reportFigures(doc, fig)).map((l) =>
    l ? [[l[0], 'text'], [l[1], l[2]]] : [],
  );
  const batches = batchPerformance(doc, day, fig).map((r) => {
    const values = BATCH_TABLE.values(r);
    return values.map((v, j) => [v, BATCH_TABLE.kinds[j]]);
  });
  const heading = BATCH_TABLE.headers.map((h) => [h, 'text']);
  post({ type: 'rows', rows: [...lines, [], [[BATCH_TABLE.title, 'text']], heading, ...batches] });

  const all = LISTS.reduce((n, l) => n + doc[l.key].length, 0);
  let done = 0;
  let start = performance.now();
  for (const list of LISTS) {
    const records = doc[list.key];
    post({ type: 'sheet', name: list.sheet, header: listHeader(list), kinds: listKinds(list) });
    const rows = list.rows(doc, fig, day);
    let from = 0;
    while (from < rows.length) {
      const to = Math.min(rows.length, from + SLICE_ROWS);
      post({ type: 'rows', rows: listValues(list, rows, records, from, to) });
      done += to - from;
      from = to;
      if (performance.now() - start > SLICE_MS) {
        onProgress(done, all);
        await pause();
        start = performance.now();
      }
    }
  }
}

/** Makes the workbook of the whole farm and offers it as poultry-farm-YYYY-MM-DD.xlsx. */
export async function exportWorkbook() {
  if (progress !== null) return;
  const name = workbookName(localDay());
  progress = 0;
  showProgress();
  let worker;
  try {
    worker = new Worker(WORKER_FILE);
    const finished = new Promise((resolve, reject) => {
      worker.onmessage = ({ data }) => (data.type === 'done' ? resolve(data.blob) : reject(new Error(data.message)));
      worker.onerror = (e) => reject(new Error(e.message || FAILED));
    });
    await sendSheets(
      (msg) => worker.postMessage(msg),
      (done, all) => {
        // Reading the rows is most of the window's part; the last tenth is the worker writing the file.
        progress = Math.min(90, Math.floor((done / Math.max(1, all)) * 90));
        showProgress();
      },
    );
    progress = 90;
    showProgress();
    worker.postMessage({ type: 'end' });
    downloadText(name, XLSX_TYPE, await finished);
  } catch {
    toast(FAILED, true);
  } finally {
    worker?.terminate();
    progress = null;
    showProgress();
  }
}
