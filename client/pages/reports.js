// The reports page: income and every cost since the records began, the net result, each batch's performance,
// the dues and the stock. It prints through the browser; the print rules leave the content alone on paper.
import { state, figures } from '../app/state.js';
import { today } from '../logic/values.js';
import { batchPerformance, reportFigures } from '../logic/reports.js';
import { bnBird, eggsFmt, esc, kg, money, qty } from '../logic/format.js';
import { actionBtn, bindButton, setActions, stat } from '../ui/framework.js';
import { dataTable } from '../ui/table.js';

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

export function renderReports(c) {
  setActions(actionBtn('printReport', 'প্রিন্ট', 'secondary'));
  const fig = figures();
  const f = reportFigures(state, fig);
  const rows = batchPerformance(state, today(), fig);

  c.innerHTML = `<div class="grid g4">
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
}
