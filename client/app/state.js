// The live farm state document and where it is kept. Other modules import `state` as a live binding,
// so a replaced document (init, restore, demo reset) is seen everywhere at once.
import { seed } from '../logic/document.js';

export const DESKTOP_STORAGE = 'PC Local Database';
export const WEB_STORAGE = 'Browser Local Database';

/** Desktop mode: the page came over plain http from the local host program. */
export const IS_DESKTOP =
  typeof location !== 'undefined' &&
  location.protocol === 'http:' &&
  (location.hostname === '127.0.0.1' || location.hostname === 'localhost');

export let state = seed();
export let storageMode = WEB_STORAGE;

export function setState(doc) {
  state = doc;
}

export function setStorageMode(mode) {
  storageMode = mode;
}
