// The farm's own settings as the settings page edits them: its fields, the record it saves and which logo
// a save keeps. Document in, plain values out.
import { COLLECTIONS } from './document.js';
import { num } from './values.js';

/** @typedef {import('./document.js').Settings} Settings */

/**
 * The form's fields in the order the page shows them. `kind` is the input: text, email, number (any fraction)
 * or textarea; `full` spans both columns. Texts are stored trimmed, numbers through num.
 */
export const SETTINGS_FIELDS = Object.freeze([
  { key: 'businessName', label: 'ফার্মের নাম', kind: 'text' },
  { key: 'tagline', label: 'ট্যাগলাইন', kind: 'text' },
  { key: 'owner', label: 'মালিকের নাম', kind: 'text' },
  { key: 'phone', label: 'ফোন', kind: 'text' },
  { key: 'whatsapp', label: 'হোয়াটসঅ্যাপ', kind: 'text' },
  { key: 'email', label: 'ই-মেইল', kind: 'email' },
  { key: 'website', label: 'ওয়েবসাইট', kind: 'text' },
  { key: 'tradeLicense', label: 'রেজিস্ট্রেশন/লাইসেন্স', kind: 'text' },
  { key: 'address', label: 'ঠিকানা', kind: 'text', full: true },
  { key: 'lowFeed', label: 'Default Low Feed (কেজি)', kind: 'number' },
  { key: 'lowMedicine', label: 'Default Low Medicine', kind: 'number' },
  { key: 'mortalityAlert', label: 'Mortality Alert (প্রতিদিন)', kind: 'number' },
  { key: 'invoiceNote', label: 'চালানের নোট', kind: 'textarea', full: true },
]);

/** Field names of the logo picker and of the box that brings the built-in logo back. */
export const LOGO_FILE = 'logoFile';
export const RESET_LOGO = 'resetLogo';

/** The stored logo is shrunk to this longest side and JPEG quality. */
export const LOGO_MAX = 720;
export const LOGO_QUALITY = 0.88;

/**
 * The logo a save starts from and the picture chosen with it. A chosen picture wins, even over the ticked
 * reset box; without one, the reset box gives the built-in logo (empty) and otherwise the stored logo stays.
 * `file` is null when the picker was left alone (the form then holds an empty file without a name); a chosen
 * file of no bytes is returned too, since only reading it tells an empty file from one that has vanished.
 * @param {string|undefined} stored
 * @param {{get(name: string): unknown}} form  the form's values by field name
 * @returns {{file: File|null, logo: string}}
 */
export function logoChoice(stored, form) {
  const picked = /** @type {any} */ (form.get(LOGO_FILE));
  const chosen = picked && typeof picked === 'object' && (picked.size > 0 || picked.name);
  return { file: chosen ? picked : null, logo: form.get(RESET_LOGO) ? '' : String(stored ?? '') };
}

/**
 * The settings to store: the stored ones (keys this page does not know survive) with every field of the
 * form over them, texts trimmed (an absent one counts as empty), limits as numbers (an empty one is 0), and
 * the logo.
 * @param {Partial<Settings>|undefined} stored
 * @param {{get(name: string): unknown}} form  the form's values by field name
 * @param {string} logo
 * @returns {Settings}
 */
export function settingsRecord(stored, form, logo) {
  const next = { ...(stored ?? {}) };
  for (const { key, kind } of SETTINGS_FIELDS) {
    const value = form.get(key);
    next[key] = kind === 'number' ? num(value) : String(value ?? '').trim();
  }
  next.logo = logo;
  return /** @type {Settings} */ (next);
}

/**
 * The farm a farmer starts their own books from: the same settings (name, owner, contacts, logo, limits) and
 * every record list empty. Top-level values the program does not know stay as they are. The document given is
 * not changed.
 * @template {Record<string, unknown>} T
 * @param {T} doc
 * @returns {T}
 */
export function emptyFarm(doc) {
  /** @type {Record<string, any>} */
  const next = { ...doc, settings: { ...(/** @type {object} */ (doc.settings) ?? {}) } };
  for (const key of COLLECTIONS) next[key] = [];
  return /** @type {T} */ (next);
}

/** Labels of the settings page's lines about the program. */
export const VERSION_LABEL = 'প্রোগ্রামের সংস্করণ';
export const DATA_FOLDER_LABEL = 'ডেটা ফোল্ডার';
export const DATA_PLACE_LABEL = 'ফার্মের ডেটা';

/**
 * What the settings page tells of the program, as [label, text] lines: its version, and where the farm is
 * kept. On the PC that is the host's data folder (`dataFolder`: undefined while the host has not answered,
 * null when it could not say); in web mode, this browser.
 * @param {string} version
 * @param {boolean} desktop
 * @param {string|null|undefined} dataFolder
 * @returns {[string, string][]}
 */
export function programFacts(version, desktop, dataFolder) {
  /** @type {[string, string]} */
  const place = desktop
    ? [DATA_FOLDER_LABEL, dataFolder === undefined ? '…' : (dataFolder ?? 'জানা যায়নি')]
    : [DATA_PLACE_LABEL, 'এই ব্রাউজারে (IndexedDB), এই কম্পিউটারেই'];
  return [[VERSION_LABEL, version || '—'], place];
}
