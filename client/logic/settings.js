// The farm's own settings as the settings page edits them: its fields, the record it saves and which logo
// a save keeps. Document in, plain values out.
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
 * Which logo a save keeps: a chosen picture wins, even over the ticked reset box; else the reset box gives the
 * built-in logo (empty); else the stored logo stays. A chosen picture comes back as `file`, to be shrunk by the
 * caller; an input without a choice gives an empty file (size 0) or nothing at all.
 * @param {string|undefined} stored
 * @param {{get(name: string): unknown}} form  the form's values by field name
 * @returns {{file: Blob} | {logo: string}}
 */
export function logoChoice(stored, form) {
  const file = form.get(LOGO_FILE);
  if (file && typeof file === 'object' && file.size > 0) return { file };
  if (form.get(RESET_LOGO)) return { logo: '' };
  return { logo: String(stored ?? '') };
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
