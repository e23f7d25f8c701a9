// The window around the pages: navigation, page dispatch, language, clock, quick buttons and heartbeat.
import { esc } from '../logic/format.js';
import { menuLabel } from '../logic/lists.js';
import { state } from '../app/state.js';
import { updateStatusUI } from './status.js';
import { addCsvActions } from './csv.js';
import { setActions } from '../ui/framework.js';
import { TEXT_SIZE_STEPS } from '../ui/table.js';
import { $, $$ } from '../ui/dom.js';

// The pages that show lists take their labels from the lists' descriptions (logic/lists.js).
export const MENUS = [
  { id: 'dashboard', icon: '⌂', label: 'ড্যাশবোর্ড' },
  { id: 'sheds', icon: '▦' },
  { id: 'batches', icon: '🐔' },
  { id: 'chicks', icon: '◉' },
  { id: 'feed', icon: '▤' },
  { id: 'medicine', icon: '✚' },
  { id: 'daily', icon: '☷' },
  { id: 'eggs', icon: '◌' },
  { id: 'sales', icon: '৳' },
  { id: 'customers', icon: '♙' },
  { id: 'suppliers', icon: '♟' },
  { id: 'payments', icon: '✓' },
  { id: 'expenses', icon: '▥' },
  { id: 'reports', icon: '◫', label: 'রিপোর্ট' },
  { id: 'settings', icon: '⚙', label: 'সেটিংস' },
].map((m) => ({ ...m, label: m.label ?? menuLabel(m.id) }));

export const EN = {
  dashboard: 'Dashboard',
  sheds: 'Sheds',
  batches: 'Flocks/Batches',
  chicks: 'Chick Purchases',
  feed: 'Feed',
  medicine: 'Medicine & Vaccine',
  daily: 'Daily Record',
  eggs: 'Egg Production',
  sales: 'Sales',
  customers: 'Customers',
  suppliers: 'Suppliers',
  payments: 'Payments',
  expenses: 'Expenses',
  reports: 'Reports',
  settings: 'Settings',
};

export const DEFAULT_NAME = 'Kavrel Poultry Farm';
const HEARTBEAT_MS = 5000;
const CLOCK_MS = 1000;

// Neither is stored: every load starts on the dashboard in Bengali.
export let current = 'dashboard';
export let lang = 'bn';

// Every page by id: { render, rowActions, forms }. Start-up hands them over (the pages sit beside the shell).
let PAGES = {};

export function setPages(pages) {
  PAGES = pages;
}

/** The navigation label or page title of `page` in the current language; an unknown id shows as itself. */
export function pageLabel(page, language = lang) {
  const row = MENUS.find((m) => m.id === page);
  if (!row) return page;
  return language === 'bn' ? row.label : EN[page];
}

// The language the navigation's buttons were drawn in. A page change in that language only moves the
// highlight, instead of drawing fifteen buttons again (and laying out the whole sidebar) on every click.
let navLang = null;

export function renderNav() {
  const sidebar = $('#sidebar');
  if (!sidebar) return;
  const drawn = navLang === lang ? $$('button[data-page]', sidebar) : [];
  if (drawn.length === MENUS.length) {
    for (const btn of drawn) btn.classList.toggle('active', btn.dataset.page === current);
    return;
  }
  const buttons = MENUS.map(
    (m) =>
      `<button type="button" class="navbtn${m.id === current ? ' active' : ''}" data-page="${esc(m.id)}">` +
      `<span class="ico">${m.icon}</span><span>${esc(pageLabel(m.id))}</span></button>`,
  ).join('');
  sidebar.innerHTML = `${buttons}
<div class="sidenote"><b>🔒 Local Data Only</b>ফার্মের সব তথ্য শুধু এই ডিভাইসে থাকে।</div>`;
  for (const btn of $$('button[data-page]', sidebar)) btn.addEventListener('click', () => openPage(btn.dataset.page));
  navLang = lang;
}

// Writes a title only when it changes, so an unchanged one is not laid out again.
function setText(el, text) {
  if (el.textContent !== text) el.textContent = text;
}

export function openPage(page) {
  current = page;
  renderNav();
  const title = pageLabel(page);
  setText($('#pageTitle'), title);
  setText($('#windowTitle'), `${state.settings?.businessName || DEFAULT_NAME} — ${title}`);
  renderPage();
}

export function renderPage() {
  updateStatusUI();
  setActions('');
  PAGES[current]?.render?.($('#content'));
  addCsvActions(PAGES[current]?.csv);
}

export function setLang(language) {
  lang = language;
  $('#bnBtn')?.classList.toggle('active', language === 'bn');
  $('#enBtn')?.classList.toggle('active', language === 'en');
  openPage(current);
}

// Row buttons of every page carry their record id as data; one listener hands it to the page.
// Buttons with a page id inside the content (the dashboard's shortcuts) open that page.
export function bindContentClicks() {
  $('#content').addEventListener('click', (e) => {
    const act = e.target.closest('button[data-act]');
    if (act) {
      PAGES[current]?.rowActions?.[act.dataset.act]?.(act.dataset.id, act.dataset.kind);
      return;
    }
    const nav = e.target.closest('button[data-page]');
    if (nav) openPage(nav.dataset.page);
  });
}

const QUICK = {
  sale: () => openForm('sales', 'saleForm'),
  chick: () => openForm('chicks', 'chickForm'),
  report: () => openPage('reports'),
  print: () => window.print(),
};

// A page's new-record form, opened over whatever page is shown; until that page has its form, the page.
function openForm(page, form) {
  const open = PAGES[page]?.forms?.[form];
  if (open) open();
  else openPage(page);
}

// A data table measured its columns for the text it was drawn with, so crossing a text-size step of the
// layout draws the page again.
export function bindLayoutChanges() {
  for (const query of TEXT_SIZE_STEPS) {
    matchMedia(query).addEventListener('change', () => {
      if ($('#content .datatable')) renderPage();
    });
  }
}

export function bindQuickButtons() {
  for (const btn of $$('.quick button')) {
    const run = QUICK[btn.dataset.quick ?? 'print'];
    if (run) btn.addEventListener('click', run);
  }
}

const clockFormat = new Intl.DateTimeFormat('bn-BD', {
  day: '2-digit',
  month: 'short',
  hour: '2-digit',
  minute: '2-digit',
});

export function startClock() {
  setInterval(() => {
    const el = $('#clock');
    if (el) el.textContent = clockFormat.format(new Date());
  }, CLOCK_MS);
}

// The version of the host this window came from, as the first beat that reached it named it.
let hostVersion = null;

/**
 * A field on show whose value the user changed and has not saved: in the form dialog, on the page or in the
 * sign-in gate while it is open (a hidden gate keeps what was typed to sign in).
 * @param {HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement} el
 */
function changedField(el) {
  if (el.getClientRects().length === 0) return false;
  if (el instanceof HTMLSelectElement) return [...el.options].some((o) => o.selected !== o.defaultSelected);
  if (el instanceof HTMLInputElement && (el.type === 'checkbox' || el.type === 'radio')) {
    return el.checked !== el.defaultChecked;
  }
  if (el instanceof HTMLInputElement && el.type === 'file') return (el.files?.length ?? 0) > 0;
  return el.value !== el.defaultValue;
}

function holdsUnsavedForm() {
  const dialog = $('#modal');
  const fields = /** @type {(HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement)[]} */ (
    $$('input, textarea, select')
  );
  return Boolean(dialog && !dialog.classList.contains('hidden')) || fields.some(changedField);
}

// A host that names another version is a newer program that took over: the window loads the new
// program's page, unless it holds a form the user has not saved; that form stays, saves to the new host,
// and the page is loaded at the first beat after it is gone.
/** @param {Response} reply */
function noteHostVersion(reply) {
  const version = reply.headers.get('X-Kavrel-Version');
  if (!version) return;
  hostVersion ??= version;
  if (version !== hostVersion && !holdsUnsavedForm()) location.reload();
}

// Tells the host the window is still open. keepalive lets a beat sent while the page closes still go out.
function beat() {
  fetch('/api/heartbeat', { method: 'POST', cache: 'no-store', keepalive: true })
    .then(noteHostVersion)
    .catch(() => {});
}

export function startHeartbeat() {
  beat();
  setInterval(beat, HEARTBEAT_MS);
}
