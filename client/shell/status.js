// The status areas around every page: footer state, right-panel summary and storage note. Redrawn before
// every page render and after every save, so they follow each change.
import { state, storageMode, IS_DESKTOP, figures } from '../app/state.js';
import { storedSize } from '../app/storage.js';
import { sizeWarning } from '../logic/docsize.js';
import { today } from '../logic/values.js';
import { PROGRAM_VERSION, footerVersionText } from '../logic/version.js';
import { statusFigures, footerText } from '../logic/dashboard.js';
import { bnBird, eggsFmt, esc, money, qty } from '../logic/format.js';
import { toast } from '../ui/framework.js';
import { $ } from '../ui/dom.js';

const sumLine = (label, value, color = '') =>
  `<div class="sumline"><span>${label}</span><b${color ? ` style="color:${color}"` : ''}>${value}</b></div>`;

const STORAGE_TEXT = IS_DESKTOP
  ? 'Desktop app: সব ফার্ম ডেটা এই PC-র Local AppData ফাইলে থাকবে।'
  : 'Web/PWA: সব ফার্ম ডেটা এই ব্রাউজারের IndexedDB-তে থাকবে।';

const STORAGE_NOTE = `<b>ডেটা স্টোরেজ</b><br>${STORAGE_TEXT}<br><br><b>সার্ভারে ফার্ম ডেটা: NONE</b>`;

// What this module last wrote into each area. Most page changes leave the figures as they were: an area is
// written again only when its text changes, so the panels are not parsed and laid out again for nothing.
const written = new WeakMap();

function write(el, key, text) {
  if (!el || written.get(el) === text) return;
  el[key] = text;
  written.set(el, text);
}

/** Names the program and its version in the footer; the version is the bundle's own, so once is enough. */
export function showVersion() {
  write($('#footerVersion'), 'textContent', footerVersionText(PROGRAM_VERSION));
}

export function updateStatusUI() {
  const f = statusFigures(state, today(), figures());
  write($('#footerState'), 'textContent', footerText(storageMode, f));
  write(
    $('#rightSummary'),
    'innerHTML',
    [
      sumLine('বর্তমান মুরগী', bnBird(f.birds), 'var(--green)'),
      sumLine('আজকের ডিম', eggsFmt(f.todayEggs), 'var(--gold)'),
      sumLine('আজ মৃত্যু', qty(f.todayDeaths), 'var(--red)'),
      sumLine('মোট বিক্রয়', money(f.sales)),
      sumLine('মোট খরচ', money(f.otherCosts)),
      sumLine('ক্রেতার বাকি', money(f.customerDues)),
    ].join(''),
  );
  const warning = sizeWarning(storedSize());
  const note = warning && `<div class="notice" id="sizeWarning" style="margin-top:8px">${esc(warning)}</div>`;
  write($('#storageNote'), 'innerHTML', STORAGE_NOTE + note);
}

let sizeToasted = false;

/**
 * Toasts the size warning once in the life of the page, when the farm as last read or saved has passed half
 * of what the host takes; the storage note keeps showing it. Run after start-up and after each save, once the
 * save's own toast is up, so the warning is the one the user sees.
 */
export function warnOfSize() {
  const warning = sizeWarning(storedSize());
  if (!warning || sizeToasted) return;
  sizeToasted = true;
  toast(warning, true);
}

// Web mode keeps the farm in IndexedDB, which a browser short of space may clear unless it has agreed to keep
// the site's data. Whether it has is shown under the storage note; when it has not, the user is reminded once
// a day to download a backup.
const BACKUP_REMINDER =
  'ব্রাউজার ফার্মের ডেটা স্থায়ীভাবে রাখার অনুমতি দেয়নি, জায়গা কমলে ডেটা মুছে যেতে পারে। "ব্যাকআপ" চেপে ফাইলটি নিরাপদে রাখুন।';
const REMINDED_KEY = 'kavrel_poultry_backup_reminder_v1';

async function browserKeepsData() {
  try {
    return Boolean(await navigator.storage.persist());
  } catch {
    return false; // a browser without the storage manager keeps nothing for sure
  }
}

function remindOncePerDay() {
  try {
    if (localStorage.getItem(REMINDED_KEY) === today()) return;
    localStorage.setItem(REMINDED_KEY, today());
  } catch {
    // without local storage the day cannot be remembered: remind at every start
  }
  toast(BACKUP_REMINDER, true);
}

/** Web mode, at start-up: asks the browser to keep the farm and shows its answer beside the storage note. */
export async function keepFarmInBrowser() {
  const kept = await browserKeepsData();
  const note = $('#storageNote');
  let line = $('#persistNote');
  if (!line && note) {
    line = document.createElement('div');
    line.id = 'persistNote';
    note.after(line);
  }
  if (line) line.textContent = kept ? 'স্থায়ী সংরক্ষণ: হ্যাঁ' : 'স্থায়ী সংরক্ষণ: না';
  if (!kept) remindOncePerDay();
}
