// The one path every change takes, and how windows of one farm keep from erasing each other's entries.
//
// Each window holds the whole farm and saves it whole, so a second window (a second start of the program, or a
// second tab in web mode) would overwrite what the first saved. Windows of one origin therefore tell each other
// of every save over a BroadcastChannel; a window that hears of one reads the stored farm again before its own
// next change. Changes and reloads run one at a time, so a reload can never land between a form's change and
// its save, and a change always starts from the freshest farm this window has heard of.
//
// Two windows may still save within the same few milliseconds, before either hears of the other. In desktop
// mode each save therefore names the version of the farm it changed, and the host refuses one made from a
// farm that is no longer stored; the window then reads the farm again and makes the same change there.
import { snapshot, rollback } from './state.js';
import { changedElsewhere, loadStored, onSaved, persist } from './storage.js';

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

/** Applies `change` and saves; on any failure the farm in memory is put back as it was and the error thrown. */
async function applyAndSave(change) {
  const before = snapshot();
  try {
    await change();
    await persist();
  } catch (e) {
    rollback(before);
    throw e;
  }
}

/**
 * Applies `change` to the farm in memory and saves it. When the change refuses (throws) or the save fails, the
 * farm in memory is put back as it was, so nothing unsaved lingers to be stored silently by a later save; the
 * error goes to the caller. When another window saved first, the change is made once more on the farm as it
 * now stands, so `change` must work from the farm it finds (as every form's change does).
 * @param {() => unknown} change  may be async
 */
export function commit(change) {
  return exclusive(async () => {
    if (stale) await reload();
    try {
      await applyAndSave(change);
    } catch (e) {
      if (!changedElsewhere(e)) throw e;
      await reload();
      await applyAndSave(change);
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
