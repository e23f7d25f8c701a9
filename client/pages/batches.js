// The batches page: one card per flock with its picture, live birds, age and mortality, and the batch form.
import { state, figures } from '../app/state.js';
import { today } from '../logic/values.js';
import {
  BATCH_PHOTO_MAX,
  BATCH_PHOTO_QUALITY,
  batchCard,
  batchDefaults,
  batchPhoto,
  batchRecord,
} from '../logic/batches.js';
import { BATCH_STATUSES, FLOCK_TYPES } from '../logic/document.js';
import { bnBird, esc, fmtDate, qty } from '../logic/format.js';
import {
  SAVE_FAILED,
  actionBtn,
  bindButton,
  field,
  fileToDataURL,
  rowButtons,
  selectField,
  setActions,
  textareaField,
} from '../ui/framework.js';
import { cardList } from '../ui/cards.js';
import { records } from '../ui/records.js';

// The card's picture is set by cardList (batchPhoto): a stored photo is far longer than the rest of the card.
function card(b, day, fig) {
  const k = batchCard(state, b, day, fig);
  return `<div class="stock-card${k.finished ? ' low' : ''}" data-batch="${esc(b.id)}">
  <div class="product-media" style="height:112px;margin-bottom:9px">
    <img class="product-thumb large" alt="ব্যাচ ছবি">
    <span class="product-code">${esc(b.batchNo)}</span>
  </div>
  <div style="display:flex;justify-content:space-between;gap:8px">
    <div><b>${esc(b.batchNo)}</b><div class="small">${esc(b.type)} · ${esc(b.breed)}</div></div>
    <div><span class="tag ${k.tag}">${esc(b.status)}</span></div>
  </div>
  <div class="big" style="margin-top:10px">${bnBird(k.live)}</div>
  <div class="small">শুরু ${fmtDate(b.startDate)} · বয়স ${k.age} দিন · শেড ${esc(b.shed)}</div>
  <div class="small" style="margin-top:5px">মৃত্যু ${qty(k.deaths)} · হার ${k.rate}%</div>
  <div class="actionrow" style="margin-top:10px">${rowButtons(b.id)}</div>
</div>`;
}

export function renderBatches(c) {
  setActions(actionBtn('addBatch', '+ নতুন ব্যাচ'));
  const day = today();
  const fig = figures();
  c.replaceChildren(cardList('batchCards', 'cards-list', state.batches, (b) => card(b, day, fig), batchPhoto));
  bindButton('addBatch', () => batchForm());
}

const PREVIEW_STYLE =
  'display:block;width:150px;height:90px;object-fit:cover;border-radius:8px;border:1px solid var(--line);margin-top:7px';

function photoField(photo) {
  const preview = photo ? `<img id="batchPhotoPreview" src="${esc(photo)}" alt="ব্যাচ ছবি" style="${PREVIEW_STYLE}">` : '';
  return `<div class="field full"><label for="f-photoFile">ব্যাচ/মুরগীর ছবি (ঐচ্ছিক)</label>` +
    `<input id="f-photoFile" name="photoFile" type="file" accept="image/*">${preview}</div>`;
}

// A chosen picture is shrunk before it goes into the document; without one the stored picture stays.
async function chosenPhoto(form, stored) {
  const file = form.get('photoFile');
  if (!file || typeof file === 'string' || file.size === 0) return stored;
  try {
    return await fileToDataURL(file, BATCH_PHOTO_MAX, BATCH_PHOTO_QUALITY);
  } catch {
    throw new Error(SAVE_FAILED);
  }
}

const batches = records('batches', {
  titles: ['নতুন ব্যাচ', 'ব্যাচ সম্পাদনা'],
  start: () => batchDefaults(state),
  fields: (start) => [
    field('ব্যাচ নম্বর', 'batchNo', start.batchNo),
    selectField('শেড', 'shedId', state.sheds.map((s) => [s.id, s.name]), start.shedId),
    selectField('ধরন', 'type', FLOCK_TYPES, start.type),
    field('ব্রিড/জাত', 'breed', start.breed),
    field('শুরুর তারিখ', 'startDate', start.startDate, 'date'),
    field('প্রাথমিক পাখি', 'initialBirds', start.initialBirds, 'number'),
    field('বাচ্চা প্রতি দর', 'buyRate', start.buyRate, 'number'),
    field('টার্গেট দিন', 'targetDays', start.targetDays, 'number'),
    selectField('স্ট্যাটাস', 'status', BATCH_STATUSES, start.status),
    photoField(start.photo),
    textareaField('নোট', 'note', start.note),
  ],
  record: async (old, form, id) => batchRecord(state, old, form, id, await chosenPhoto(form, old?.photo ?? '')),
});

export const batchForm = batches.form;
export const batchRowActions = batches.rowActions;
