// The start page: eight figure cards, running batches, alerts, dues and shortcuts to the day's work.
import { state, figures } from '../app/state.js';
import { farmStored } from '../app/storage.js';
import { today } from '../logic/values.js';
import { dashboardFigures, runningBatches, dashboardAlerts } from '../logic/dashboard.js';
import { bnBird, eggsFmt, esc, kg, money, qty } from '../logic/format.js';
import { empty, reportLine, stat } from '../ui/framework.js';

const ROW_GAP = 'margin-top:10px';

// Shown above the cards while the farm on screen is the built-in demo because nothing is stored yet.
const DEMO_LINE = "এটি নমুনা ফার্ম; নিজের হিসাব শুরু করতে সেটিংসে 'খালি ফার্ম শুরু করুন' চাপুন।";

function alertNotice(a) {
  switch (a.kind) {
    case 'feed':
      return `<div class="notice" style="margin-bottom:6px">⚠️ ফিড কম: ${esc(a.name)} — ${kg(a.stock)}</div>`;
    case 'medicine':
      return `<div class="notice" style="margin-bottom:6px">⚠️ ওষুধ/ভ্যাকসিন কম: ${esc(a.name)} — ${qty(a.stock)} ${esc(a.unit)}</div>`;
    default:
      return `<div class="notice">⚠️ আজ মৃত্যু ${qty(a.deaths)}টি — কারণ যাচাই করুন</div>`;
  }
}

export function renderDashboard(c) {
  const day = today();
  const fig = figures();
  const f = dashboardFigures(state, day, fig);
  const batches = runningBatches(state, day, fig);
  const alerts = dashboardAlerts(state, day, fig);

  const batchList = batches.length
    ? batches
        .map((b) => reportLine(`${esc(b.batchNo)} · ${esc(b.type)} · ${b.days} দিন`, bnBird(b.birds)))
        .join('')
    : empty();
  const alertList = alerts.length ? alerts.map(alertNotice).join('') : empty('কোন গুরুত্বপূর্ণ সতর্কতা নেই');

  const demoLine = farmStored() ? '' : `<p id="demoNote" class="notice" style="margin-bottom:10px">${esc(DEMO_LINE)}</p>`;

  c.innerHTML = `${demoLine}<div class="grid g4">
  ${stat('বর্তমান মুরগী', bnBird(f.birds), `ধারণ ক্ষমতা ${bnBird(f.capacity)}`, 'var(--green)')}
  ${stat('আজকের ডিম', eggsFmt(f.todayEggs), `স্টক ${eggsFmt(f.eggStock)}`, 'var(--gold)')}
  ${stat('ফিড স্টক', kg(f.feedStock), `${f.lowFeedCount}টি Low Stock`, 'var(--pink)')}
  ${stat('আজ মৃত্যু', `${qty(f.todayDeaths)} টি`, f.mortalityAlert ? 'সতর্কতা প্রয়োজন' : 'স্বাভাবিক', 'var(--red)')}
</div>
<div class="grid g4" style="${ROW_GAP}">
  ${stat('মোট বিক্রয়', money(f.sales), `${f.salesCount}টি চালান`, 'var(--gold)')}
  ${stat('মোট ক্রয়/ইনপুট', money(f.inputCosts), 'বাচ্চা + ফিড + ওষুধ', 'var(--green)')}
  ${stat('অন্যান্য খরচ', money(f.otherCosts), `${f.expenseCount}টি খরচ`, 'var(--red)')}
  ${stat('আনুমানিক ফলাফল', money(f.result), 'বিক্রয় - ইনপুট - খরচ', f.result >= 0 ? 'var(--green)' : 'var(--red)')}
</div>
<div class="grid g2" style="${ROW_GAP}">
  <div class="card" id="dashRunning"><h3>চলমান ব্যাচ</h3>${batchList}</div>
  <div class="card" id="dashAlerts"><h3>সতর্কতা</h3>${alertList}</div>
</div>
<div class="grid g2" style="${ROW_GAP}">
  <div class="card" id="dashDues"><h3>বাকি হিসাব</h3>
    ${reportLine('ক্রেতার বাকি', money(f.customerDues))}
    ${reportLine('সাপ্লায়ার বাকি', money(f.supplierDues))}
  </div>
  <div class="card" id="dashToday"><h3>আজকের কাজ</h3>
    <div class="actionrow">
      <button type="button" class="primary" data-page="daily">দৈনিক রেকর্ড</button>
      <button type="button" class="secondary" data-page="eggs">ডিম এন্ট্রি</button>
      <button type="button" class="secondary" data-page="feed">ফিড ব্যবহার</button>
      <button type="button" class="secondary" data-page="medicine">ভ্যাকসিন</button>
    </div>
  </div>
</div>`;
}
