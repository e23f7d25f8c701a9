// Where the farm state document lives: the host's document store in desktop mode, IndexedDB in web mode.
// The page reads storage once at start-up; after that every change is saved whole by persist().
import { normalize } from '../logic/document.js';
import { today } from '../logic/values.js';
import { state, setState, IS_DESKTOP, DESKTOP_STORAGE, WEB_STORAGE, setStorageMode } from './state.js';
import { updateStatusUI } from '../shell/status.js';
import { applySettings } from '../shell/branding.js';
import { renderNav, openPage, renderPage } from '../shell/shell.js';
import { accountStep, showInstalledBox } from '../auth/gate.js';
import { toast } from '../ui/framework.js';

const DB_NAME = 'KavrelPoultryFarmDB';
const DB_STORE = 'app';
const DB_KEY = 'state';

/** Every call to the host's document store. Resolves with the parsed reply, or its text when not JSON. */
export async function api(path, options = {}) {
  const res = await fetch(path, { cache: 'no-store', ...options });
  if (!res.ok) throw new Error(`Local app service error ${res.status}`);
  const text = await res.text();
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

export function openDB() {
  return new Promise((resolve, reject) => {
    if (typeof indexedDB === 'undefined' || !indexedDB) {
      reject(new Error('IndexedDB unavailable'));
      return;
    }
    const req = indexedDB.open(DB_NAME, 1);
    req.onupgradeneeded = () => {
      if (!req.result.objectStoreNames.contains(DB_STORE)) req.result.createObjectStore(DB_STORE);
    };
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

/** The stored document, or null; a browser without a usable IndexedDB simply has nothing stored. */
export async function webLoad() {
  try {
    const db = await openDB();
    return await new Promise((resolve) => {
      const req = db.transaction(DB_STORE, 'readonly').objectStore(DB_STORE).get(DB_KEY);
      req.onsuccess = () => resolve(req.result ?? null);
      req.onerror = () => resolve(null);
    });
  } catch {
    return null;
  }
}

export async function webSave(value) {
  const db = await openDB();
  return new Promise((resolve, reject) => {
    const tx = db.transaction(DB_STORE, 'readwrite');
    tx.objectStore(DB_STORE).put(value, DB_KEY);
    tx.oncomplete = () => resolve(true);
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error || new Error('IndexedDB write aborted'));
  });
}

export const storageRead = () => (IS_DESKTOP ? api('/api/state') : webLoad());

function repair() {
  setState(normalize(state));
}

/** Repairs and saves the whole document, then refreshes the status panels. Rejects when the save fails. */
export async function persist() {
  repair();
  if (IS_DESKTOP) {
    setStorageMode(DESKTOP_STORAGE);
    await api('/api/state', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(state),
    });
  } else {
    setStorageMode(WEB_STORAGE);
    await webSave(state);
  }
  updateStatusUI();
}

const isObject = (v) => typeof v === 'object' && v !== null && !Array.isArray(v);

/** Page start-up. Nothing is written here: the first save stores the document together with the change. */
export async function init() {
  try {
    const stored = await storageRead();
    if (isObject(stored) && stored.settings) setState(stored);
    repair();
    if (IS_DESKTOP) {
      setStorageMode(DESKTOP_STORAGE);
      showInstalledBox();
    } else {
      setStorageMode(WEB_STORAGE);
    }
    applySettings();
    renderNav();
    openPage('dashboard');
    await accountStep();
    if (!IS_DESKTOP) registerServiceWorker();
  } catch (e) {
    console.error(e);
    toast(`অ্যাপ চালু করতে সমস্যা: ${e?.message ?? e}`, true);
  }
}

// The worker script belongs to a web deployment of the page; without one the registration just fails.
function registerServiceWorker() {
  if (typeof navigator === 'undefined' || !('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('sw.js').catch(() => {});
}

export const backupName = () => `poultry-farm-backup-${today()}.json`;

/** Downloads the in-memory document as indented JSON. */
export function backup() {
  const blob = new Blob([JSON.stringify(state, null, 2)], { type: 'application/json' });
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = backupName();
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
  toast('ব্যাকআপ ডাউনলোড হয়েছে');
}

/** A backup is accepted only with settings and a batches list; anything else is refused whole. */
export const isBackup = (doc) => isObject(doc) && Boolean(doc.settings) && Array.isArray(doc.batches);

/** The change handler of the restore file input. */
export async function restore(event) {
  const input = event.target;
  const file = input.files?.[0];
  if (!file) return;
  try {
    const doc = JSON.parse(await file.text());
    if (!isBackup(doc)) throw new Error('not a backup');
    setState(doc);
    repair();
    await persist();
    applySettings();
    renderPage();
    toast('রিস্টোর সম্পন্ন');
  } catch {
    toast('ব্যাকআপ ফাইল সঠিক নয়', true);
  } finally {
    input.value = ''; // the same file chosen again restores again
  }
}
