// The daily records page: the flock diary of deaths, culls, weight, feed, water and temperature per batch and
// day, and the daily form.
import { state } from '../app/state.js';
import { PREFIX } from '../logic/document.js';
import { esc, fmtDate, kg, qty } from '../logic/format.js';
import { dailyDefaults, dailyRecord, dailyRows } from '../logic/daily.js';
import { uid } from '../logic/values.js';
import {
  actionBtn,
  batchOptions,
  bindButton,
  del,
  field,
  modal,
  rowButtons,
  selectField,
  setActions,
  textareaField,
  upsert,
} from '../ui/framework.js';

const row = (r) => `<tr>
  <td>${fmtDate(r.date)}</td>
  <td>${esc(r.batch)}</td>
  <td><span class="tag ${r.tag}">${qty(r.mortality)}</span></td>
  <td>${qty(r.cull)}</td>
  <td>${qty(r.avgWeight)} কেজি</td>
  <td>${kg(r.feedKg)}</td>
  <td>${qty(r.waterLitres)} লি.</td>
  <td>${qty(r.temp)}°C</td>
  <td>${esc(r.note)}</td>
  <td>${rowButtons(r.id)}</td>
</tr>`;

export function renderDaily(c) {
  setActions(actionBtn('addDaily', '+ দৈনিক রেকর্ড'));
  c.innerHTML = `<div class="tablewrap"><table id="dailyTable">
<thead><tr><th>তারিখ</th><th>ব্যাচ</th><th>মৃত্যু</th><th>কুলিং/বাদ</th><th>গড় ওজন</th><th>ফিড</th><th>পানি</th><th>তাপমাত্রা</th><th>নোট</th><th>অ্যাকশন</th></tr></thead>
<tbody>${dailyRows(state).map(row).join('')}</tbody>
</table></div>`;
  bindButton('addDaily', () => dailyForm());
}

export function dailyForm(id) {
  const old = id === undefined ? undefined : state.daily.find((d) => d.id === id);
  const start = old ?? dailyDefaults(state);
  // Fixed for the dialog's life: a save retried after a failure replaces the record instead of adding another.
  const recordId = old?.id ?? uid(PREFIX.daily);
  const body = [
    field('তারিখ', 'date', start.date, 'date'),
    selectField('ব্যাচ', 'batchId', batchOptions(), start.batchId),
    field('মৃত্যু', 'mortality', start.mortality, 'number'),
    field('বাদ/কুলিং', 'cull', start.cull, 'number'),
    field('গড় ওজন (কেজি)', 'avgWeight', start.avgWeight, 'number'),
    field('ফিড গ্রহণ (কেজি)', 'feedKg', start.feedKg, 'number'),
    field('পানি (লিটার)', 'waterLitres', start.waterLitres, 'number'),
    field('তাপমাত্রা °C', 'temp', start.temp, 'number'),
    textareaField('নোট/লক্ষণ', 'note', start.note),
  ].join('');
  modal(old ? 'দৈনিক রেকর্ড সম্পাদনা' : 'দৈনিক রেকর্ড', body, (form) =>
    upsert('daily', dailyRecord(state, old, form, recordId)),
  );
}

export const dailyRowActions = {
  edit: (id) => dailyForm(id),
  delete: (id) => del('daily', id),
};
