// Where the farm state document lives: the host's document store in desktop mode, IndexedDB in web mode.
// Every change is saved whole by persist(); the document is read at start-up and again when another window
// of the same farm has saved (app/farm.js).
import { normalize } from '../logic/document.js';
import { state, setState, IS_DESKTOP, DESKTOP_STORAGE, WEB_STORAGE, setStorageMode } from './state.js';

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

const isObject = (v) => typeof v === 'object' && v !== null && !Array.isArray(v);

/** A stored document is taken only when it is an object with settings; anything else leaves the farm as it is. */
export const isFarm = (doc) => isObject(doc) && Boolean(doc.settings);

/** Repairs the document in memory (normalize may replace a document that is not an object at all). */
export function repair() {
  setState(normalize(state));
}

/** Reads the stored document and makes it the farm, repaired; false when nothing usable is stored. */
export async function loadStored() {
  const stored = await storageRead();
  if (!isFarm(stored)) return false;
  setState(stored);
  repair();
  return true;
}

const savedListeners = [];

/** `fn` runs after every successful save (the status panels, the other windows' notice). */
export function onSaved(fn) {
  savedListeners.push(fn);
}

/** Repairs and saves the whole document, then tells the listeners. Rejects when the save fails. */
export async function persist() {
  repair();
  if (IS_DESKTOP) {
    setStorageMode(DESKTOP_STORAGE);
    await api('/api/state', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      // Chromium sends a Blob body several times faster than the same text given as a string.
      body: new Blob([JSON.stringify(state)], { type: 'application/json' }),
    });
  } else {
    setStorageMode(WEB_STORAGE);
    await webSave(state);
  }
  for (const fn of savedListeners) fn();
}
