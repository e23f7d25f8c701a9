// The daily records page: the flock diary of deaths, culls, weight, feed, water and temperature per batch and
// day, and the daily form.
import { state } from '../app/state.js';
import { esc, fmtDate, kg, qty } from '../logic/format.js';
import { dailyDefaults, dailyRecord, dailyRows } from '../logic/daily.js';
import {
  actionBtn,
  batchOptions,
  bindButton,
  del,
  field,
  formRecord,
  modal,
  rowButtons,
  selectField,
  setActions,
  textareaField,
  upsert,
} from '../ui/framework.js';
import { dataTable } from '../ui/table.js';

const HEADERS = ['তারিখ', 'ব্যাচ', 'মৃত্যু', 'কুলিং/বাদ', 'গড় ওজন', 'ফিড', 'পানি', 'তাপমাত্রা', 'নোট', 'অ্যাকশন'];

const cells = (r) => [
  fmtDate(r.date),
  esc(r.batch),
  `<span class="tag ${r.tag}">${qty(r.mortality)}</span>`,
  qty(r.cull),
  `${qty(r.avgWeight)} কেজি`,
  kg(r.feedKg),
  `${qty(r.waterLitres)} লি.`,
  `${qty(r.temp)}°C`,
  esc(r.note),
  rowButtons(r.id),
];

export function renderDaily(c) {
  setActions(actionBtn('addDaily', '+ দৈনিক রেকর্ড'));
  c.innerHTML = dataTable('dailyTable', HEADERS, dailyRows(state), cells);
  bindButton('addDaily', () => dailyForm());
}

export function dailyForm(id) {
  const { old, recordId } = formRecord('daily', id);
  const start = old ?? dailyDefaults(state);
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
