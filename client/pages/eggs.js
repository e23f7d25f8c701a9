// The egg production page: the farm's eggs produced, sold and in stock, a table of the collections with each
// one's laying rate, and the egg form.
import { state, figures } from '../app/state.js';
import { eggsFmt } from '../logic/format.js';
import { eggDefaults, eggFigures, eggRecord } from '../logic/eggs.js';
import {
  actionBtn,
  batchOptions,
  bindButton,
  field,
  selectField,
  setActions,
  stat,
  textareaField,
} from '../ui/framework.js';
import { records } from '../ui/records.js';

// The page's markup around the cells: the saleable eggs in bold.
const EGG_MARKUP = { saleable: (cell) => `<b>${cell}</b>` };

const eggs = records('eggs', {
  titles: ['ডিম উৎপাদন', 'ডিম উৎপাদন সম্পাদনা'],
  start: () => eggDefaults(state),
  fields: (start) => [
    field('তারিখ', 'date', start.date, 'date'),
    selectField('লেয়ার ব্যাচ', 'batchId', batchOptions(), start.batchId),
    field('মোট ডিম', 'total', start.total, 'number'),
    field('ভাঙা/নষ্ট', 'broken', start.broken, 'number'),
    textareaField('নোট', 'note', start.note),
  ],
  record: (old, form, id) => eggRecord(state, old, form, id),
});

export function renderEggs(c) {
  setActions(actionBtn('addEgg', '+ ডিম উৎপাদন'));
  const fig = figures();
  const f = eggFigures(state, fig);
  c.innerHTML = `<div class="grid g3" id="eggStats">
  ${stat('মোট উৎপাদন', eggsFmt(f.produced), `${f.records}টি রেকর্ড`, 'var(--gold)')}
  ${stat('মোট বিক্রি', eggsFmt(f.sold), 'ডিম বিক্রয়')}
  ${stat('বর্তমান ডিম স্টক', eggsFmt(f.stock), 'বিক্রয়যোগ্য', 'var(--pink)')}
</div>
${eggs.table('eggTable', { style: 'margin-top:10px', markup: EGG_MARKUP })}`;
  bindButton('addEgg', () => eggForm());
}

export const eggForm = eggs.form;
export const eggRowActions = eggs.rowActions;
