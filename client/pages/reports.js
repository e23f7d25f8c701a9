// The reports page: income and every cost since the records began, the net result, each batch's performance,
// the dues and the stock. It prints through the browser, with a heading on paper only saying whose farm it is
// and when it was printed; and it downloads the whole farm as one workbook.
import { state, figures } from '../app/state.js';
import { today } from '../logic/values.js';
import { reportFigures } from '../logic/reports.js';
import { workbookName } from '../logic/exports.js';
import { BATCH_PERFORMANCE, LISTS, pageColumns } from '../logic/lists.js';
import { bnBird, eggsFmt, esc, fmtDate, kg, money } from '../logic/format.js';
import { actionBtn, bindButton, reportLine, setActions, stat, toast } from '../ui/framework.js';
import { columnTable } from '../ui/records.js';
import { downloadText } from '../ui/download.js';

const ROW_GAP = 'margin-top:10px';

const BATCH_COLUMNS = pageColumns(BATCH_PERFORMANCE.columns);

// The heading of the printed report; the screen never shows it.
const printHead = (s) => `<div class="print-only" id="reportPrintHead">
  <h2>${esc(s?.businessName)}</h2>
  <div>${esc(s?.address)}</div>
  <div>${esc(s?.phone)}</div>
  <div>প্রিন্টের তারিখ: <span id="reportPrintDate">${fmtDate(today())}</span></div>
</div>`;

// A report printed on a later day than it was drawn still carries the day it is printed.
if (typeof window !== 'undefined') {
  window.addEventListener('beforeprint', () => {
    const el = document.getElementById('reportPrintDate');
    if (el) el.textContent = fmtDate(today());
  });
}

export function renderReports(c) {
  setActions(actionBtn('printReport', 'প্রিন্ট', 'secondary') + actionBtn('exportWorkbook', 'Excel', 'secondary'));
  const fig = figures();
  const f = reportFigures(state, fig);
  const rows = BATCH_PERFORMANCE.rows(state, today(), fig);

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
  ${columnTable('batchTable', BATCH_COLUMNS, rows)}
</div>
<div class="grid g2" style="${ROW_GAP}">
  <div class="card" id="reportDues"><h3>বাকি</h3>
    ${reportLine('ক্রেতাদের বাকি', money(f.customerDues))}
    ${reportLine('সাপ্লায়ার বাকি', money(f.supplierDues))}
  </div>
  <div class="card" id="reportStock"><h3>স্টক</h3>
    ${reportLine('ফিড', kg(f.feedStock))}
    ${reportLine('ডিম', eggsFmt(f.eggStock))}
    ${reportLine('বর্তমান পাখি', bnBird(f.birds))}
  </div>
</div>`;
  bindButton('printReport', () => window.print());
  bindButton('exportWorkbook', exportWorkbook);
  showProgress();
}

// --- The workbook -------------------------------------------------------------------------------------------
// The writer's worker (poultry-xlsx.js) makes the file. The window only hands it the farm, a part of a
// collection at a time, letting go between parts, and shows in the button how far it is: the first half is
// the handing over, the rest the worker's sheets.

const WORKER_FILE = 'poultry-xlsx.js';
const XLSX_TYPE = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';
// Records go to the worker in parts of SLICE_ROWS; the window is let go once a turn has taken SLICE_MS.
const SLICE_ROWS = 500;
const SLICE_MS = 15;
const BUILDING = 'তৈরি হচ্ছে…';
const FAILED = 'Excel ফাইল তৈরি করা যায়নি';

// Percent done while a workbook is being made, else null.
let progress = null;

function showProgress() {
  const btn = /** @type {HTMLButtonElement|null} */ (document.getElementById('exportWorkbook'));
  if (!btn) return;
  btn.disabled = progress !== null;
  btn.textContent = progress === null ? 'Excel' : `${BUILDING} ${progress}%`;
}

function setProgress(percent) {
  progress = Math.floor(percent);
  showProgress();
}

const pause = () => new Promise((resolve) => setTimeout(resolve, 0));

/**
 * Hands the farm as it stood when the button was pressed to `post`: its settings, then every collection in
 * parts. The collections' lists are copied first, so a save meanwhile changes nothing that is sent.
 * @param {(msg: object) => void} post
 */
async function sendFarm(post) {
  const lists = LISTS.map((l) => [l.key, state[l.key].slice()]);
  post({ type: 'settings', settings: state.settings });
  const all = lists.reduce((n, [, records]) => n + records.length, 0);
  let done = 0;
  let start = performance.now();
  for (const [key, records] of lists) {
    for (let from = 0; from < records.length; from += SLICE_ROWS) {
      const part = records.slice(from, from + SLICE_ROWS);
      post({ type: 'records', key, records: part });
      done += part.length;
      if (performance.now() - start > SLICE_MS) {
        setProgress((done / all) * 50);
        await pause();
        start = performance.now();
      }
    }
  }
}

/** Makes the workbook of the whole farm and offers it as poultry-farm-YYYY-MM-DD.xlsx. */
export async function exportWorkbook() {
  if (progress !== null) return;
  const printed = today();
  setProgress(0);
  let worker;
  try {
    worker = new Worker(WORKER_FILE);
    const finished = new Promise((resolve, reject) => {
      worker.onmessage = ({ data }) => {
        if (data.type === 'progress') setProgress(50 + (data.done / data.all) * 45);
        else if (data.type === 'done') resolve(data.blob);
        else reject(new Error(data.message));
      };
      worker.onerror = (e) => reject(new Error(e.message || FAILED));
    });
    // A worker that fails while the farm is still being handed over stops the handing over: the failure is
    // kept here and thrown at the next part, instead of standing unhandled until the last part is sent.
    let failure = null;
    finished.catch((e) => (failure = e));
    await sendFarm((msg) => {
      if (failure) throw failure;
      worker.postMessage(msg);
    });
    setProgress(50);
    worker.postMessage({ type: 'end', day: today(), printed });
    downloadText(workbookName(printed), XLSX_TYPE, await finished);
  } catch {
    toast(FAILED, true);
  } finally {
    worker?.terminate();
    progress = null;
    showProgress();
  }
}
