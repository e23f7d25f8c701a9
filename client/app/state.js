// The live farm state document, where it is kept, and the figures derived from it. Other modules import
// `state` as a live binding, so a replaced document (init, restore, demo reset, another window's save) is seen
// everywhere at once.
//
// Every change to the document goes through this module (setState, upsert, removeRecord, rollback), and each
// drops the figures that read what it changed; they are computed again, once, for the document as it now
// stands, so they can never be stale. The JSON of a save is kept by runs of records (app/body.js), which
// notices any change by itself.
import { seed } from '../logic/demo.js';
import { farmFigures } from '../logic/derived.js';
import { DocumentBody } from './body.js';

export const DESKTOP_STORAGE = 'PC Local Database';
export const WEB_STORAGE = 'Browser Local Database';

/** Desktop mode: the page came over plain http from the local host program. */
export const IS_DESKTOP =
  typeof location !== 'undefined' &&
  location.protocol === 'http:' &&
  (location.hostname === '127.0.0.1' || location.hostname === 'localhost');

export let state = seed();
export let storageMode = WEB_STORAGE;
let derived = null;

/** The figures of the document as it stands: one pass per collection, kept until the document changes. */
export function figures() {
  derived ??= farmFigures(state);
  return derived;
}

/** Drops the derived figures; called by every change below. With a collection key, only what reads it. */
export function farmChanged(key) {
  if (key === undefined || !derived) derived = null;
  else derived.forget(key);
}

// In the window each block and run of records' JSON is kept as a Blob: the body of a save is then a Blob of
// Blobs, which the browser puts together without copying, and the bytes stay out of the script's heap.
const body = new DocumentBody(
  typeof Blob === 'undefined' ? undefined : (parts) => new Blob(/** @type {BlobPart[]} */ (parts), { type: 'application/json' }),
);

/**
 * The document's compact JSON as pieces, in key order (text, or Blobs in the window): joined, exactly
 * JSON.stringify(state).
 */
export const savePieces = () => /** @type {BlobPart[]} */ (body.pieces(state));

/** Makes the save's pieces of lists no save has seen, while `more()` says there is time; true once all are made. */
export const makeSaveAhead = (more) => body.makeAhead(state, more);

let preparing = false;
const STEP_MS = 15;

/**
 * Makes the save's pieces in the page's idle time after loading, so that the farmer's first entry is saved as
 * quickly as the later ones (on a farm of many years, making them all takes a good part of a second). Web mode
 * stores the document itself, not its text, and needs none.
 */
export function prepareSave() {
  if (preparing || !IS_DESKTOP || typeof requestIdleCallback !== 'function') return;
  preparing = true;
  // A step stops well short of a long task, which would hold up a click that comes meanwhile.
  const step = (idle) => {
    const end = performance.now() + Math.min(STEP_MS, idle.timeRemaining());
    if (makeSaveAhead(() => performance.now() < end)) preparing = false;
    else requestIdleCallback(step);
  };
  requestIdleCallback(step);
}

export function setState(doc) {
  state = doc;
  farmChanged();
}

export function setStorageMode(mode) {
  storageMode = mode;
}

/**
 * Replaces the record with the same id where it stands, or puts a new one at the front. A record object that
 * already stands in the list is refused: the save's text and the undo of a failed save both rest on stored
 * records never being changed in place, and such a change would otherwise be saved as the record's old JSON.
 */
export function upsert(key, record) {
  const list = state[key];
  if (list.includes(record)) throw new Error(`${key}: a stored record was changed in place; save a new object`);
  const at = list.findIndex((r) => r.id === record.id);
  if (at >= 0) list[at] = record;
  else list.unshift(record);
  farmChanged(key);
}

/** Removes the record with `id` from a collection; false when there is none. */
export function removeRecord(key, id) {
  const list = state[key];
  const at = list.findIndex((r) => r.id === id);
  if (at < 0) return false;
  list.splice(at, 1);
  farmChanged(key);
  return true;
}

/**
 * What the document holds now, cheaply: the document itself, its top-level values, and a copy of every list
 * and of the settings. Records are never changed in place (a form stores a new record object), so this is
 * enough to undo any change a form, a delete or a restore makes.
 */
export function snapshot() {
  const doc = state;
  const values = {};
  for (const [key, value] of Object.entries(doc)) {
    if (Array.isArray(value)) values[key] = value.slice();
    else if (value && typeof value === 'object') values[key] = { ...value };
    else values[key] = value;
  }
  return { doc, values };
}

/** Puts the document back as `snapshot` found it. */
export function rollback({ doc, values }) {
  for (const key of Object.keys(doc)) if (!(key in values)) delete doc[key];
  Object.assign(doc, values);
  setState(doc);
}
