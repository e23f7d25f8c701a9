// The egg production page: the farm's eggs produced, sold and in stock, a table of the collections with each
// one's laying rate, and the egg form.
import { state, figures } from '../app/state.js';
import { eggsFmt, esc, fmtDate } from '../logic/format.js';
import { eggDefaults, eggFigures, eggRecord, eggRows } from '../logic/eggs.js';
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
  stat,
  textareaField,
  upsert,
} from '../ui/framework.js';
import { dataTable } from '../ui/table.js';

const HEADERS = ['তারিখ', 'ব্যাচ', 'মোট', 'ভাঙা/নষ্ট', 'বিক্রয়যোগ্য', 'উৎপাদন হার', 'নোট', 'অ্যাকশন'];

const cells = (r) => [
  fmtDate(r.date),
  esc(r.batch),
  eggsFmt(r.total),
  eggsFmt(r.broken),
  `<b>${eggsFmt(r.saleable)}</b>`,
  r.rate,
  esc(r.note),
  rowButtons(r.id),
];

export function renderEggs(c) {
  setActions(actionBtn('addEgg', '+ ডিম উৎপাদন'));
  const fig = figures();
  const f = eggFigures(state, fig);
  c.innerHTML = `<div class="grid g3" id="eggStats">
  ${stat('মোট উৎপাদন', eggsFmt(f.produced), `${f.records}টি রেকর্ড`, 'var(--gold)')}
  ${stat('মোট বিক্রি', eggsFmt(f.sold), 'ডিম বিক্রয়')}
  ${stat('বর্তমান ডিম স্টক', eggsFmt(f.stock), 'বিক্রয়যোগ্য', 'var(--pink)')}
</div>
${dataTable('eggTable', HEADERS, eggRows(state, fig), cells, 'margin-top:10px')}`;
  bindButton('addEgg', () => eggForm());
}

export function eggForm(id) {
  const { old, recordId } = formRecord('eggs', id);
  const start = old ?? eggDefaults(state);
  const body = [
    field('তারিখ', 'date', start.date, 'date'),
    selectField('লেয়ার ব্যাচ', 'batchId', batchOptions(), start.batchId),
    field('মোট ডিম', 'total', start.total, 'number'),
    field('ভাঙা/নষ্ট', 'broken', start.broken, 'number'),
    textareaField('নোট', 'note', start.note),
  ].join('');
  modal(old ? 'ডিম উৎপাদন সম্পাদনা' : 'ডিম উৎপাদন', body, (form) =>
    upsert('eggs', eggRecord(state, old, form, recordId)),
  );
}

export const eggRowActions = {
  edit: (id) => eggForm(id),
  delete: (id) => del('eggs', id),
};
