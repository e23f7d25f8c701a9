// The sheds page: a table of the farm's poultry houses with their birds, and the shed form.
import { FLOCK_TYPES, SHED_STATUSES } from '../logic/document.js';
import { shedDefaults, shedRecord } from '../logic/sheds.js';
import { actionBtn, bindButton, field, selectField, setActions, textareaField } from '../ui/framework.js';
import { records } from '../ui/records.js';

// The page's markup around the cells: the name in bold, the status as a coloured tag.
const SHED_MARKUP = {
  name: (cell) => `<b>${cell}</b>`,
  status: (cell, r) => `<span class="tag ${r.tag}">${cell}</span>`,
};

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
  c.innerHTML = sheds.table('shedTable', { markup: SHED_MARKUP });
  bindButton('addShed', () => shedForm());
}

export const shedForm = sheds.form;
export const shedRowActions = sheds.rowActions;
