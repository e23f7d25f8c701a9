// The small framework every page draws and saves through: markup helpers, the one way a change is saved and the
// user told (saveChange), the form dialog and del.
import { esc } from '../logic/format.js';
import { TOO_LARGE } from '../logic/docsize.js';
import { state, removeRecord } from '../app/state.js';
import { commit } from '../app/farm.js';
import { NOT_SAVED } from '../app/storage.js';
import { $ } from './dom.js';
import { closeDialog, openDialog } from './dialog.js';

// Draws the current page again after a save; the shell sets it at start-up (the shell sits above this module).
let redraw = () => {};

export function setRedraw(fn) {
  redraw = fn;
}

export const SAVE_FAILED = NOT_SAVED;

const TOAST_MS = 2600;
let toastTimer = 0;

/** Shows `msg` in the toast for 2.6 s; a newer toast replaces it and restarts the time. */
export function toast(msg, err = false) {
  const el = $('#toast');
  if (!el) return;
  el.textContent = msg;
  el.classList.toggle('error', Boolean(err));
  el.classList.remove('hidden');
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => el.classList.add('hidden'), TOAST_MS);
}

// Label, value and sub line are the caller's own texts or formatted numbers; the bar is decoration only.
export function stat(label, value, sub = '', color = 'var(--green)') {
  return `<div class="card stat">
  <div class="label">${label}</div>
  <div class="value" style="color:${color}">${value}</div>
  <div class="sub">${sub}</div>
  <div class="bar"><span style="width:72%;background:${color}"></span></div>
</div>`;
}

export const empty = (t = 'কোন তথ্য নেই') => `<div class="empty">${esc(t)}</div>`;

/** A ruled line of a card: the label at the left, the value in bold at the right; both are markup already. */
export const reportLine = (label, value) => `<div class="reportline"><span>${label}</span><b>${value}</b></div>`;

export function setActions(html) {
  const el = $('#pageActions');
  if (el) el.innerHTML = html;
}

export const actionBtn = (id, text, kind = 'primary') =>
  `<button type="button" id="${esc(id)}" class="${esc(kind)}">${esc(text)}</button>`;

const fieldId = (name) => `f-${esc(name)}`;
const fieldClass = (cls) => (cls ? `field ${esc(cls)}` : 'field');

// The "এডিট" and "ডিলিট" buttons of one record's row or card; the shell's click listener routes them
// to the page's row actions with the record's id, and with `kind` on a page that lists more than one
// kind of record (feed items, purchases and usage, say).
export function rowButtons(id, kind) {
  const data = `data-id="${esc(id)}"${kind ? ` data-kind="${esc(kind)}"` : ''}`;
  return (
    `<button type="button" class="secondary" data-act="edit" ${data}>এডিট</button> ` +
    `<button type="button" class="danger" data-act="delete" ${data}>ডিলিট</button>`
  );
}

export function field(label, name, value = '', type = 'text', cls) {
  const step = type === 'number' ? ' step="any"' : '';
  const val = type === 'file' ? '' : ` value="${esc(value)}"`; // a file input cannot carry a value
  return `<div class="${fieldClass(cls)}"><label for="${fieldId(name)}">${esc(label)}</label>` +
    `<input id="${fieldId(name)}" name="${esc(name)}" type="${esc(type)}"${step}${val}></div>`;
}

export function textareaField(label, name, value = '', cls = 'full') {
  return `<div class="${fieldClass(cls)}"><label for="${fieldId(name)}">${esc(label)}</label>` +
    `<textarea id="${fieldId(name)}" name="${esc(name)}">${esc(value)}</textarea></div>`;
}

/** `options` holds plain values or [value, label] pairs; values compare as text, so 5 selects "5". */
export function selectField(label, name, options, value, cls) {
  const want = String(value ?? '');
  const opts = options
    .map((o) => {
      const [v, text] = Array.isArray(o) ? o : [o, o];
      const selected = String(v ?? '') === want ? ' selected' : '';
      return `<option value="${esc(v)}"${selected}>${esc(text)}</option>`;
    })
    .join('');
  return `<div class="${fieldClass(cls)}"><label for="${fieldId(name)}">${esc(label)}</label>` +
    `<select id="${fieldId(name)}" name="${esc(name)}">${opts}</select></div>`;
}

export const partyOptions = (list) => list.map((p) => [p.id, p.name]);

export const batchOptions = () => state.batches.map((b) => [b.id, `${b.batchNo} — ${b.type}`]);

// The handler runs without arguments, so a form function bound directly (`bindButton('addShed', shedForm)`)
// opens a new record instead of taking the click event for a record id.
export function bindButton(id, fn) {
  const el = document.getElementById(id);
  if (el) el.addEventListener('click', () => fn());
}

// A change's own refusal (a form's check, a file that cannot be read), told apart from a failed save.
class Refused extends Error {}

/** What a failed save tells the user: the host's limit in words, else that nothing was saved, with the cause. */
export function saveFailureText(e) {
  const msg = e?.message ?? '';
  if (msg === TOO_LARGE || msg.startsWith(NOT_SAVED)) return msg;
  return msg ? `${NOT_SAVED} (${msg})` : NOT_SAVED;
}

/**
 * The one way a change is saved and the user told. `change` changes the farm in memory (it may be async) and
 * refuses by throwing the user's message; returning false, it says it changed nothing. Once the farm is saved,
 * `after` runs (closing the dialog, applying the settings), the page is drawn again and `done` is toasted;
 * after a change that changed nothing, none of these. When the change refuses or the save fails, the farm in
 * memory is put back as it was, nothing is drawn, and one error toast says why: the refusal's own words, or
 * that the save failed.
 * @param {() => unknown} change
 * @param {string} done
 * @param {() => void} [after]
 * @returns {Promise<boolean>} whether the change was made and saved
 */
export async function saveChange(change, done, after = () => {}) {
  let changed = true;
  try {
    await commit(async () => {
      try {
        changed = (await change()) !== false;
      } catch (e) {
        throw new Refused(typeof e === 'string' && e ? e : e?.message || NOT_SAVED);
      }
    });
  } catch (e) {
    toast(e instanceof Refused ? e.message : saveFailureText(e), true);
    return false;
  }
  if (!changed) return false;
  after();
  redraw();
  toast(done);
  return true;
}

/** Asks, removes the record and saves; when the save fails the record stays where it was. */
export async function del(key, id, msg = 'এই তথ্য মুছবেন?') {
  if (!confirm(msg)) return false;
  return saveChange(() => removeRecord(key, id), 'মুছে ফেলা হয়েছে');
}

export function closeModal() {
  closeDialog();
}

/**
 * Opens the form dialog. `onSubmit(formData)` changes the document (it may be async) and refuses a
 * save by throwing. A refusal or a failed save shows an error toast and leaves the dialog open with the
 * user's input, and the farm in memory as it was before the submit.
 */
export function modal(title, body, onSubmit) {
  $('#modalTitle').textContent = title;
  $('#modalBody').innerHTML = `<div class="formgrid">${body}</div>`;
  const form = $('#modalForm');
  form.onsubmit = async (e) => {
    e.preventDefault();
    const values = new FormData(form);
    await saveChange(() => onSubmit(values), 'তথ্য সংরক্ষণ হয়েছে', closeModal);
  };
  openDialog();
}

/**
 * Shrinks a chosen picture to a JPEG data URL whose longer side is at most `max` pixels; never enlarges it.
 * JPEG has no transparency, so the picture is laid on white: a logo's transparent areas stay white instead
 * of turning black. A file the browser cannot decode as a picture comes back as its own data URL.
 */
export function fileToDataURL(file, max = 720, quality = 0.88) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onerror = () => reject(reader.error || new Error('ফাইল পড়া যায়নি'));
    reader.onload = () => {
      const original = /** @type {string} */ (reader.result); // read as a data URL
      const img = new Image();
      img.onerror = () => resolve(original); // not a picture the browser can decode: keep it as it is
      img.onload = () => {
        const scale = Math.min(1, max / Math.max(img.width, img.height));
        const canvas = document.createElement('canvas');
        canvas.width = Math.max(1, Math.round(img.width * scale));
        canvas.height = Math.max(1, Math.round(img.height * scale));
        const ctx = canvas.getContext('2d');
        ctx.fillStyle = '#fff';
        ctx.fillRect(0, 0, canvas.width, canvas.height);
        ctx.drawImage(img, 0, 0, canvas.width, canvas.height);
        resolve(canvas.toDataURL('image/jpeg', quality));
      };
      img.src = original;
    };
    reader.readAsDataURL(file);
  });
}
