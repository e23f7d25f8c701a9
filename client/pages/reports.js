// The reports page: income and every cost since the records began, the net result, each batch's performance,
// the dues and the stock. It prints through the browser; the print rules leave the content alone on paper.
import { state, figures } from '../app/state.js';
import { today } from '../logic/values.js';
import { batchPerformance, reportFigures } from '../logic/reports.js';
import { bnBird, eggsFmt, esc, kg, money, qty } from '../logic/format.js';
import { actionBtn, bindButton, reportLine, setActions, stat } from '../ui/framework.js';
import { columnTable } from '../ui/records.js';

const ROW_GAP = 'margin-top:10px';

export const BATCH_COLUMNS = [
  { head: 'ব্যাচ', cell: (r) => esc(r.batchNo) },
  { head: 'ধরন', cell: (r) => esc(r.type) },
  { head: 'বয়স', cell: (r) => `${r.days} দিন` },
  { head: 'শুরু পাখি', cell: (r) => bnBird(r.initialBirds) },
  { head: 'বর্তমান', cell: (r) => bnBird(r.birds) },
  { head: 'মৃত্যু', cell: (r) => qty(r.deaths) },
  { head: 'মৃত্যু হার', cell: (r) => `${r.rate}%` },
  { head: 'ফিড ব্যবহার', cell: (r) => kg(r.feedUsed) },
  { head: 'ডিম', cell: (r) => eggsFmt(r.eggs) },
  { head: 'বিক্রয়', cell: (r) => money(r.sales) },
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
}
