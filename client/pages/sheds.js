// The sheds page: a table of the farm's poultry houses with their birds, and the shed form.
import { state, figures } from '../app/state.js';
import { FLOCK_TYPES, PREFIX, SHED_STATUSES } from '../logic/document.js';
import { bnBird, esc } from '../logic/format.js';
import { shedDefaults, shedRecord, shedRows } from '../logic/sheds.js';
import { uid } from '../logic/values.js';
import {
  actionBtn,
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
  <td><b>${esc(r.name)}</b></td>
  <td>${esc(r.type)}</td>
  <td>${bnBird(r.capacity)}</td>
  <td>${bnBird(r.birds)}</td>
  <td><span class="tag ${r.tag}">${esc(r.status)}</span></td>
  <td>${esc(r.note)}</td>
  <td>${rowButtons(r.id)}</td>
</tr>`;

export function renderSheds(c) {
  setActions(actionBtn('addShed', '+ নতুন শেড'));
  c.innerHTML = `<div class="tablewrap"><table id="shedTable">
<thead><tr><th>শেড</th><th>ধরন</th><th>ধারণ ক্ষমতা</th><th>বর্তমান</th><th>স্ট্যাটাস</th><th>নোট</th><th>অ্যাকশন</th></tr></thead>
<tbody>${shedRows(state, figures()).map(row).join('')}</tbody>
</table></div>`;
  bindButton('addShed', () => shedForm());
}

export function shedForm(id) {
  const old = id === undefined ? undefined : state.sheds.find((s) => s.id === id);
  const start = old ?? shedDefaults();
  // Fixed for the dialog's life: a save retried after a failure replaces the record instead of adding another.
  const recordId = old?.id ?? uid(PREFIX.sheds);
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
