// The settings page: the farm's name, contacts, logo, invoice note and alert limits, and the reset of the
// whole farm to the demo data. It saves without the form dialog, through the same path every change takes.
import { IS_DESKTOP, state, setState } from '../app/state.js';
import { hostAbout } from '../app/about.js';
import { seed } from '../logic/demo.js';
import {
  LOGO_FILE,
  LOGO_MAX,
  LOGO_QUALITY,
  RESET_LOGO,
  SETTINGS_FIELDS,
  emptyFarm,
  logoChoice,
  programFacts,
  settingsRecord,
} from '../logic/settings.js';
import { esc } from '../logic/format.js';
import { PROGRAM_VERSION } from '../logic/version.js';
import { applySettings, resolvedLogo } from '../ui/branding.js';
import { bindButton, field, fileToDataURL, saveChange, textareaField } from '../ui/framework.js';

const RESET_QUESTION = 'সব Local data মুছে ডেমো ডেটা ফেরত আনবেন?';
const EMPTY_QUESTION = 'সব রেকর্ড মুছে খালি ফার্ম শুরু করবেন? ফার্মের নাম, মালিক, যোগাযোগ, লোগো ও সতর্কতা সীমা থাকবে।';
const UNREADABLE_LOGO = 'লোগো ফাইল পড়া যায়নি';

/**
 * @param {{key: string, label: string, kind: string, full?: boolean}} f
 * @param {Record<string, any>} settings
 */
function settingField({ key, label, kind, full }, settings) {
  const cls = full ? 'full' : undefined;
  if (kind === 'textarea') return textareaField(label, key, settings[key] ?? '', 'full');
  return field(label, key, settings[key] ?? '', kind, cls);
}

const logoField = () => `<div class="field full"><label for="f-${LOGO_FILE}">ফার্মের লোগো</label>
  <input id="f-${LOGO_FILE}" name="${LOGO_FILE}" type="file" accept="image/*">
  <label class="checkline" style="margin-top:4px"><input type="checkbox" name="${RESET_LOGO}" value="1"> ডিফল্ট পোল্ট্রি লোগো ব্যবহার করুন</label>
</div>`;

export function renderSettings(c) {
  const s = state.settings ?? {};
  c.innerHTML = `<div class="card settings"><form id="settingsForm">
  <div class="settings-head">
    <div><h3>ফার্ম সেটিংস</h3><p class="muted">নাম, ঠিকানা, যোগাযোগ, লোগো ও সতর্কতা সীমা পরিবর্তন করুন।</p></div>
    <img id="settingsLogo" class="settings-logo-preview" src="${esc(resolvedLogo(s))}" alt="লোগো">
  </div>
  <div class="formgrid">
    ${SETTINGS_FIELDS.map((f) => settingField(f, s)).join('')}
    ${logoField()}
    <div class="actionrow full">
      <button type="submit" class="primary">সেটিংস সংরক্ষণ</button>
      <button type="button" id="resetBtn" class="danger">ডেমো ডেটা রিসেট</button>
      <button type="button" id="emptyFarmBtn" class="danger">খালি ফার্ম শুরু করুন</button>
    </div>
  </div>
</form></div>`;
  c.insertAdjacentHTML('beforeend', `<div class="card settings program-facts" id="programFacts"></div>`);
  showProgramFacts(c.querySelector('#programFacts'));
  c.querySelector('#settingsForm').addEventListener('submit', saveSettings);
  bindButton('resetBtn', resetToDemo);
  bindButton('emptyFarmBtn', startEmptyFarm);
}

const factsMarkup = (facts) =>
  `<h3>প্রোগ্রাম</h3>${facts.map(([label, text]) => `<div class="reportline"><span>${esc(label)}</span><b>${esc(text)}</b></div>`).join('')}`;

// The program's version and where the farm lives; on the PC the data folder comes from the host, and is
// filled in when it answers, as long as the page still shows this card.
async function showProgramFacts(card) {
  card.innerHTML = factsMarkup(programFacts(PROGRAM_VERSION, IS_DESKTOP, undefined));
  if (!IS_DESKTOP) return;
  const about = await hostAbout();
  if (card.isConnected) card.innerHTML = factsMarkup(programFacts(PROGRAM_VERSION, true, about?.dataFolder ?? null));
}

// The chosen picture shrunk for the document, or the logo the save starts from when there is none. A file
// that cannot be read stops the save; the browser reports one that vanished after it was chosen as empty,
// so an empty file is read before it counts as no picture.
async function logoFrom({ file, logo }) {
  if (!file) return logo;
  try {
    if (file.size === 0) {
      await file.arrayBuffer();
      return logo;
    }
    return await fileToDataURL(file, LOGO_MAX, LOGO_QUALITY);
  } catch {
    throw new Error(UNREADABLE_LOGO);
  }
}

// The browser has checked the e-mail field before the submit reaches this handler.
async function saveSettings(e) {
  e.preventDefault();
  const form = new FormData(e.currentTarget);
  // A failed save puts the farm in memory back as stored; the form keeps what the user typed, for another try.
  await saveChange(
    async () => {
      const logo = await logoFrom(logoChoice(state.settings?.logo, form));
      state.settings = settingsRecord(state.settings, form, logo);
    },
    'সেটিংস সংরক্ষণ হয়েছে',
    applySettings,
  );
}

// No backup is made first; the account and the signed-in state stay as they are.
async function resetToDemo() {
  if (!confirm(RESET_QUESTION)) return;
  await saveChange(() => setState(seed()), 'ডেমো ডেটা রিসেট হয়েছে', applySettings);
}

// A farmer's own books: every record goes, the settings stay. The account and the signed-in state stay too.
async function startEmptyFarm() {
  if (!confirm(EMPTY_QUESTION)) return;
  await saveChange(() => setState(emptyFarm(state)), 'খালি ফার্ম শুরু হয়েছে', applySettings);
}
