// The sheds page: a table of the farm's poultry houses with their birds, and the shed form.
import { state, figures } from '../app/state.js';
import { FLOCK_TYPES, SHED_STATUSES } from '../logic/document.js';
import { bnBird, esc } from '../logic/format.js';
import { shedDefaults, shedRecord, shedRows } from '../logic/sheds.js';
import { actionBtn, bindButton, field, selectField, setActions, textareaField } from '../ui/framework.js';
import { records } from '../ui/records.js';

const SHED_COLUMNS = [
  { head: 'শেড', cell: (r) => `<b>${esc(r.name)}</b>` },
  { head: 'ধরন', cell: (r) => esc(r.type) },
  { head: 'ধারণ ক্ষমতা', cell: (r) => bnBird(r.capacity) },
  { head: 'বর্তমান', cell: (r) => bnBird(r.birds) },
  { head: 'স্ট্যাটাস', cell: (r) => `<span class="tag ${r.tag}">${esc(r.status)}</span>` },
  { head: 'নোট', cell: (r) => esc(r.note) },
];

const sheds = records('sheds', {
  titles: ['নতুন শেড', 'শেড সম্পাদনা'],
  start: shedDefaults,
  fields: (start) => [
    field('শেডের নাম', 'name', start.name),
    selectField('ধরন', 'type', FLOCK_TYPES, start.type),
    field('ধারণ ক্ষমতা', 'capacity', start.capacity, 'number'),
    selectField('স্ট্যাটাস', 'status', SHED_STATUSES, start.status),
    textareaField('নোট', 'note', start.note),
  ],
  record: shedRecord,
});

export function renderSheds(c) {
  setActions(actionBtn('addShed', '+ নতুন শেড'));
  c.innerHTML = sheds.table('shedTable', SHED_COLUMNS, shedRows(state, figures()));
  bindButton('addShed', () => shedForm());
}

export const shedForm = sheds.form;
export const shedRowActions = sheds.rowActions;
