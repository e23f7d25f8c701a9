// The one path every change takes, and how windows of one farm keep from erasing each other's entries.
//
// Each window holds the whole farm and saves it whole, so a second window (a second start of the program, or a
// second tab in web mode) would overwrite what the first saved. Windows of one origin therefore tell each other
// of every save over a BroadcastChannel; a window that hears of one reads the stored farm again before its own
// next change. Changes and reloads run one at a time, so a reload can never land between a form's change and
// its save, and a change always starts from the freshest farm this window has heard of.
import { snapshot, rollback } from './state.js';
import { loadStored, onSaved, persist } from './storage.js';

const CHANNEL = 'kavrel-poultry-farm';

let tail = Promise.resolve();

/** Runs `task` after every task queued before it; the result is the task's own. */
function exclusive(task) {
  const run = tail.then(task);
  tail = run.catch(() => {});
  return run;
}

let reloadQueued = false;
let stale = false;
let replaced = () => {};

async function reload() {
  try {
    if (await loadStored()) replaced();
    stale = false;
  } catch (e) {
    stale = true; // the next change tries again first, and is refused while the farm cannot be read
    throw e;
  }
}

function queueReload() {
  if (reloadQueued) return;
  reloadQueued = true;
  exclusive(() => {
    reloadQueued = false;
    return reload();
  }).catch(() => {});
}

/**
 * Applies `change` to the farm in memory and saves it. When the change refuses (throws) or the save fails, the
 * farm in memory is put back as it was, so nothing unsaved lingers to be stored silently by a later save; the
 * error goes to the caller.
 * @param {() => unknown} change  may be async
 */
export function commit(change) {
  return exclusive(async () => {
    if (stale) await reload();
    const before = snapshot();
    try {
      await change();
      await persist();
    } catch (e) {
      rollback(before);
      throw e;
    }
  });
}

/**
 * Starts listening for the other windows' saves and telling them of this one's. `onReplaced` runs after a
 * reload has replaced the farm, to draw it again.
 */
export function startSync(onReplaced) {
  replaced = onReplaced;
  if (typeof BroadcastChannel === 'undefined') return;
  const channel = new BroadcastChannel(CHANNEL);
  channel.onmessage = () => queueReload();
  onSaved(() => channel.postMessage('saved'));
}
