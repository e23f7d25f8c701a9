// The daily records page: the flock diary of deaths, culls, weight, feed, water and temperature per batch and
// day, and the daily form.
import { state } from '../app/state.js';
import { dailyDefaults, dailyRecord } from '../logic/daily.js';
import { actionBtn, batchOptions, bindButton, field, selectField, setActions, textareaField } from '../ui/framework.js';
import { records } from '../ui/records.js';

// The page's markup around the cells: the deaths as a tag, red at the alert limit.
const DAILY_MARKUP = { mortality: (cell, r) => `<span class="tag ${r.tag}">${cell}</span>` };

const entries = records('daily', {
  titles: ['দৈনিক রেকর্ড', 'দৈনিক রেকর্ড সম্পাদনা'],
  start: () => dailyDefaults(state),
  fields: (start) => [
    field('তারিখ', 'date', start.date, 'date'),
    selectField('ব্যাচ', 'batchId', batchOptions(), start.batchId),
    field('মৃত্যু', 'mortality', start.mortality, 'number'),
    field('বাদ/কুলিং', 'cull', start.cull, 'number'),
    field('গড় ওজন (কেজি)', 'avgWeight', start.avgWeight, 'number'),
    field('ফিড গ্রহণ (কেজি)', 'feedKg', start.feedKg, 'number'),
    field('পানি (লিটার)', 'waterLitres', start.waterLitres, 'number'),
    field('তাপমাত্রা °C', 'temp', start.temp, 'number'),
    textareaField('নোট/লক্ষণ', 'note', start.note),
  ],
  record: (old, form, id) => dailyRecord(state, old, form, id),
});

export function renderDaily(c) {
  setActions(actionBtn('addDaily', '+ দৈনিক রেকর্ড'));
  c.innerHTML = entries.table('dailyTable', { markup: DAILY_MARKUP });
  bindButton('addDaily', () => dailyForm());
}

export const dailyForm = entries.form;
export const dailyRowActions = entries.rowActions;
