// What holds the keyboard while the sign-in gate or the form dialog is up: the window behind it can be neither
// focused nor clicked (inert), Tab and Shift+Tab go round inside it, and the dialog hands the focus back to
// the button that opened it. No key closes the dialog, so a stray Escape cannot lose a half-filled form.
import { $ } from './dom.js';

const FOCUSABLE = 'a[href], button, input, select, textarea, [tabindex]';

const shown = (el) => Boolean(el) && !el.classList.contains('hidden');

/** The elements of `root` that Tab stops at, in document order (no positive tabindex is used). */
export function tabStops(root) {
  return [...root.querySelectorAll(FOCUSABLE)].filter(
    (el) => !el.disabled && el.tabIndex >= 0 && el.type !== 'hidden' && el.getClientRects().length > 0,
  );
}

/** The overlay that holds the keyboard now: the gate lies over the dialog. */
function topOverlay() {
  const gate = $('#authGate');
  if (shown(gate)) return gate;
  const dialog = $('#modal');
  return shown(dialog) ? dialog : null;
}

/** Makes what lies behind the overlays inert, as the gate and the dialog now stand. */
export function syncInert() {
  const gateUp = shown($('#authGate'));
  $('.window')?.toggleAttribute('inert', gateUp || shown($('#modal')));
  $('#modal')?.toggleAttribute('inert', gateUp);
}

// Tab from the last stop goes to the first, Shift+Tab from the first to the last; focus that has fallen out
// of the overlay (onto the page itself) comes back in at the near end.
function keepTabInside(e) {
  if (e.key !== 'Tab' || e.altKey || e.ctrlKey || e.metaKey) return;
  const root = topOverlay();
  if (!root) return;
  const stops = tabStops(root);
  const active = document.activeElement;
  let to = null;
  if (!stops.length) to = root;
  else if (!root.contains(active)) to = e.shiftKey ? stops.at(-1) : stops[0];
  else if (e.shiftKey && active === stops[0]) to = stops.at(-1);
  else if (!e.shiftKey && active === stops.at(-1)) to = stops[0];
  if (!to) return;
  e.preventDefault();
  to.focus();
}

let bound = false;

/** Starts keeping Tab inside the overlay that is up; the window is inert while the gate is up at load. */
export function bindOverlays() {
  if (!bound && typeof document !== 'undefined') document.addEventListener('keydown', keepTabInside, true);
  bound = true;
  syncInert();
}

// The element that had the focus when the dialog opened, and how to find it again if the page has been drawn
// anew meanwhile (a save redraws the page, and with it the button that opened the form).
let opener = null;
let openerKey = '';

function keyOf(el) {
  if (el.id) return `#${CSS.escape(el.id)}`;
  const { act, id, kind, quick } = el.dataset ?? {};
  if (quick) return `[data-quick="${CSS.escape(quick)}"]`;
  if (!act || id === undefined) return '';
  const k = kind ? `[data-kind="${CSS.escape(kind)}"]` : '';
  return `button[data-act="${CSS.escape(act)}"][data-id="${CSS.escape(id)}"]${k}`;
}

/** Shows the form dialog and puts the focus in its first field. */
export function openDialog() {
  const dialog = $('#modal');
  if (!dialog) return;
  const active = document.activeElement;
  if (!shown(dialog) && active && active !== document.body && !dialog.contains(active)) {
    opener = active;
    openerKey = keyOf(active);
  }
  dialog.classList.remove('hidden');
  syncInert();
  const first = tabStops($('#modalBody') ?? dialog)[0] ?? tabStops(dialog)[0];
  first?.focus();
}

/**
 * Hides the form dialog and gives the focus back to what opened it: after the page that a save draws again in
 * the same task, to that page's button of the same id or record when the old one is gone.
 */
export function closeDialog() {
  const dialog = $('#modal');
  if (!dialog) return;
  dialog.classList.add('hidden');
  syncInert();
  const el = opener;
  const key = openerKey;
  opener = null;
  openerKey = '';
  queueMicrotask(() => {
    if (shown(dialog)) return; // another form opened meanwhile
    const back = el?.isConnected ? el : key ? document.querySelector(key) : null;
    if (back && !back.closest('[inert]')) back.focus();
  });
}
