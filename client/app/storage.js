// Where the farm state document lives: the host's document store in desktop mode, IndexedDB in web mode.
// Every change is saved whole by persist(); the document is read at start-up and again when another window
// of the same farm has saved (app/farm.js).
import { isFarm, normalize } from '../logic/document.js';
import { TOO_LARGE, overCap } from '../logic/docsize.js';
import { state, setState, savePieces, IS_DESKTOP, DESKTOP_STORAGE, WEB_STORAGE, setStorageMode } from './state.js';

const DB_NAME = 'KavrelPoultryFarmDB';
const DB_STORE = 'app';
const DB_KEY = 'state';

/**
 * A call to the host's document store: the parsed reply (its text when not JSON), its size in bytes and the
 * version of the document it read or stored (its ETag, null without one). A reply outside 200-299 rejects with
 * an error that carries the status.
 */
async function hostCall(path, options = {}) {
  return readReply(await fetch(path, { cache: 'no-store', ...options }));
}

/** What the user reads when the host refuses this window the farm: its access is gone or was never given. */
export const NO_ACCESS = 'অনুমতি নেই: প্রোগ্রামটি আবার খুলুন';

/** What `hostCall` makes of the host's reply. */
async function readReply(res) {
  const refused = res.status === 403 ? NO_ACCESS : `Local app service error ${res.status}`;
  if (!res.ok) throw Object.assign(new Error(refused), { status: res.status });
  const bytes = await res.arrayBuffer();
  const text = new TextDecoder().decode(bytes);
  const version = res.headers.get('ETag');
  let value = text;
  try {
    value = JSON.parse(text);
  } catch {
    // not JSON: the text itself
  }
  return { value, bytes: bytes.byteLength, version };
}

/** Every call to the host's document store. Resolves with the parsed reply, or its text when not JSON. */
export async function api(path, options = {}) {
  return (await hostCall(path, options)).value;
}

// The size of the farm as last read from the host or sent to it; web mode has no such limit and measures none.
let hostBytes = 0;

/** Bytes of the farm document as the host last held it (0 in web mode, or before anything was read). */
export const storedSize = () => hostBytes;

// The version of the farm this window holds, as the host named it when the farm was last read or saved here.
// A save names it, and the host refuses the save when another window has saved since; null: none named.
let hostVersion = null;

/** The host refused a save because another window has saved since this one read the farm. */
export const changedElsewhere = (e) => e?.status === 412;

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

// The farm as the page asked for it while loading (app.html), for the first read only.
function earlyRead() {
  const reply = typeof window === 'undefined' ? undefined : window.kavrelFarmReply;
  if (!reply) return undefined;
  delete window.kavrelFarmReply;
  return reply.then(readReply);
}

async function hostRead() {
  const { value, bytes, version } = await (earlyRead() ?? hostCall('/api/state'));
  hostBytes = bytes;
  hostVersion = version;
  return value;
}

export const storageRead = () => (IS_DESKTOP ? hostRead() : webLoad());

/** Repairs the document in memory (normalize may replace a document that is not an object at all). */
export function repair() {
  setState(normalize(state));
}

// Whether the farm in memory has been read from storage or saved there. Until then it is the built-in demo,
// shown because nothing usable was stored.
let stored = false;

/** False while the farm shown is the demo because nothing is stored yet; true once a farm was read or saved. */
export const farmStored = () => stored;

/** Reads the stored document and makes it the farm, repaired; false when nothing usable is stored. */
export async function loadStored() {
  const doc = await storageRead();
  if (!isFarm(doc)) return false;
  setState(doc);
  repair();
  stored = true;
  return true;
}

/** What the user reads when a save did not store the farm. */
export const NOT_SAVED = 'সংরক্ষণ হয়নি';

const savedListeners = [];

/** `fn` runs after every successful save (the status panels, the other windows' notice). */
export function onSaved(fn) {
  savedListeners.push(fn);
}

// The body of a save: the document's compact JSON, each unchanged collection's part as it was last sent.
function serialized() {
  try {
    // Chromium sends a Blob body several times faster than the same text given as a string.
    return new Blob(savePieces(), { type: 'application/json' });
  } catch (e) {
    // Longer than the browser's longest string, which is far beyond what the host takes.
    if (e instanceof RangeError && /string length/i.test(e.message)) throw new Error(TOO_LARGE, { cause: e });
    throw e;
  }
}

// How long a save of `bytes` may take before the window calls it failed: longer than the host ever keeps a save
// waiting for its turn (20 s) plus the time it gives a body (15 s, and 1 s a MiB), so that a save given up here is
// one the host will not store. A timer rather than AbortSignal.timeout, so that a test can run the page's clock.
const saveTimeLimit = (bytes) => 40000 + bytes / 1024;

// A document over the host's limit is refused here, before it is sent. The host answers 400 only to a body
// that it could not read whole, as our JSON is always valid: that is a body over its limit too.
async function hostSave() {
  const body = serialized();
  if (overCap(body.size)) throw new Error(TOO_LARGE);
  const headers = { 'Content-Type': 'application/json', ...(hostVersion && { 'If-Match': hostVersion }) };
  const limit = new AbortController();
  const timer = setTimeout(() => limit.abort(new Error('no answer in time')), saveTimeLimit(body.size));
  try {
    hostVersion = (await hostCall('/api/state', { method: 'POST', headers, body, signal: limit.signal })).version;
  } catch (e) {
    throw e?.status === 400 ? new Error(TOO_LARGE) : e;
  } finally {
    clearTimeout(timer);
  }
  hostBytes = body.size;
}

/** Repairs and saves the whole document, then tells the listeners. Rejects when the save fails. */
export async function persist() {
  // Every list is already one (the document was repaired when it was loaded or restored), so this repair only
  // fills the settings in place and keeps the figures and the lists' JSON, unless the document is replaced.
  const doc = normalize(state);
  if (doc !== state) setState(doc);
  try {
    if (IS_DESKTOP) {
      setStorageMode(DESKTOP_STORAGE);
      await hostSave();
    } else {
      setStorageMode(WEB_STORAGE);
      await webSave(state);
    }
  } catch (e) {
    // The farmer reads that nothing was stored; the cause stays beside it for whoever helps.
    if (e?.message === TOO_LARGE) throw e;
    const failed = new Error(e?.message ? `${NOT_SAVED} (${e.message})` : NOT_SAVED);
    throw Object.assign(failed, { status: e?.status });
  }
  stored = true;
  for (const fn of savedListeners) fn();
}
