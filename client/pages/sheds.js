// The sheds page: a table of the farm's poultry houses with their birds, and the shed form.
import { state, figures } from '../app/state.js';
import { FLOCK_TYPES, SHED_STATUSES } from '../logic/document.js';
import { bnBird, esc } from '../logic/format.js';
import { shedDefaults, shedRecord, shedRows } from '../logic/sheds.js';
import {
  actionBtn,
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

const HEADERS = ['শেড', 'ধরন', 'ধারণ ক্ষমতা', 'বর্তমান', 'স্ট্যাটাস', 'নোট', 'অ্যাকশন'];

const cells = (r) => [
  `<b>${esc(r.name)}</b>`,
  esc(r.type),
  bnBird(r.capacity),
  bnBird(r.birds),
  `<span class="tag ${r.tag}">${esc(r.status)}</span>`,
  esc(r.note),
  rowButtons(r.id),
];

export function renderSheds(c) {
  setActions(actionBtn('addShed', '+ নতুন শেড'));
  c.innerHTML = dataTable('shedTable', HEADERS, shedRows(state, figures()), cells);
  bindButton('addShed', () => shedForm());
}

export function shedForm(id) {
  const { old, recordId } = formRecord('sheds', id);
  const start = old ?? shedDefaults();
  const body = [
    field('শেডের নাম', 'name', start.name),
    selectField('ধরন', 'type', FLOCK_TYPES, start.type),
    field('ধারণ ক্ষমতা', 'capacity', start.capacity, 'number'),
    selectField('স্ট্যাটাস', 'status', SHED_STATUSES, start.status),
    textareaField('নোট', 'note', start.note),
  ].join('');
  modal(old ? 'শেড সম্পাদনা' : 'নতুন শেড', body, (form) => upsert('sheds', shedRecord(old, form, recordId)));
}

export const shedRowActions = {
  edit: (id) => shedForm(id),
  delete: (id) => del('sheds', id),
};
