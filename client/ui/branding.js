// Puts the farm's own settings into the fixed parts of the window. Every value goes in as plain text
// or as an image address, never as markup.
import { state } from '../app/state.js';
import { DEFAULT_LOGO } from '../logic/document.js';

const DEFAULT_NAME = 'Kavrel Poultry Farm';
const DEFAULT_TAGLINE = 'মুরগীর ফার্ম ব্যবস্থাপনা';
const GATE_PICTURE = 'login-poultry.webp';

/**
 * The logo to show: a data URL as it is, anything else resolved against the page's address. It is only ever a
 * picture's source, where a script's address does not run.
 * @param {Partial<import('../logic/document.js').Settings>} [settings]
 */
export function resolvedLogo(settings = state.settings) {
  const logo = String(settings?.logo ?? '').trim();
  if (!logo) return new URL(DEFAULT_LOGO, document.baseURI).href;
  if (logo.startsWith('data:')) return logo;
  try {
    return new URL(logo, document.baseURI).href;
  } catch {
    return logo; // not an address at all ("http://"): a broken picture, not a window that cannot start
  }
}

function setText(id, text) {
  const el = document.getElementById(id);
  if (el) el.textContent = text;
}

function setSrc(id, src) {
  const el = /** @type {HTMLImageElement|null} */ (document.getElementById(id));
  if (el) el.src = src;
}

/**
 * Copies the settings into the brand bar, the profile card, the sign-in gate and the titles; run at start-up,
 * after a restore or another window's save, and after the settings page saves.
 */
export function applySettings() {
  /** @type {Partial<import('../logic/document.js').Settings>} */
  const s = state.settings ?? {};
  const tagline = s.tagline || DEFAULT_TAGLINE;
  setText('brandName', s.businessName ?? '');
  setText('brandTagline', tagline);
  setText('profilePhone', s.phone || '—');
  setText('profilePlace', s.address || '—');
  setText('profileOwner', s.owner ? `মালিক: ${s.owner}` : 'ফার্মের মালিক');
  const logo = resolvedLogo(s);
  for (const id of ['brandLogo', 'profileLogo', 'mobileAuthLogo']) setSrc(id, logo);
  setSrc('authLogo', GATE_PICTURE);
  setText('authBusinessName', s.businessName ?? '');
  setText('authBusinessTagline', tagline);
  const name = s.businessName || DEFAULT_NAME;
  document.title = `${name} — মুরগীর ফার্ম ম্যানেজমেন্ট`;
  // The title bar names the farm and the page shown; a changed name shows there at once, not only at the
  // next change of page.
  const pageTitle = document.getElementById('pageTitle');
  if (pageTitle) setText('windowTitle', `${name} — ${pageTitle.textContent}`);
}
