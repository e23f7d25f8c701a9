// Backup and restore from the brand bar: the whole farm as a JSON file, and back.
import { state, setState } from '../app/state.js';
import { repair } from '../app/storage.js';
import { commit } from '../app/farm.js';
import { isFarm } from '../logic/document.js';
import { TOO_LARGE } from '../logic/docsize.js';
import { today } from '../logic/values.js';
import { toast } from '../ui/framework.js';
import { downloadText } from '../ui/download.js';
import { applySettings } from '../ui/branding.js';
import { renderPage } from './shell.js';

export const backupName = () => `poultry-farm-backup-${today()}.json`;

/** Downloads the in-memory document as indented JSON. */
export function backup() {
  downloadText(backupName(), 'application/json', JSON.stringify(state, null, 2));
  toast('ব্যাকআপ ডাউনলোড হয়েছে');
}

/**
 * The change handler of the restore file input. A file that is not a backup, or a restore whose save fails,
 * leaves the farm as it was stored.
 */
export async function restore(event) {
  const input = event.target;
  const file = input.files?.[0];
  if (!file) return;
  try {
    const doc = JSON.parse(await file.text());
    if (!isFarm(doc)) throw new Error('not a backup');
    await commit(() => {
      setState(doc);
      repair();
    });
    applySettings();
    renderPage();
    toast('রিস্টোর সম্পন্ন');
  } catch {
    toast('ব্যাকআপ ফাইল সঠিক নয়', true);
  } finally {
    input.value = ''; // the same file chosen again restores again
  }
}
