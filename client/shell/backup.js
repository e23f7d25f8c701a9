// Backup and restore from the brand bar: the whole farm as a JSON file, and back.
import { state, setState } from '../app/state.js';
import { repair } from '../app/storage.js';
import { isBackup } from '../logic/document.js';
import { today } from '../logic/values.js';
import { saveChange, toast } from '../ui/framework.js';
import { downloadText } from '../ui/download.js';
import { applySettings } from '../ui/branding.js';

export const backupName = () => `poultry-farm-backup-${today()}.json`;

/** Downloads the in-memory document as indented JSON. */
export function backup() {
  downloadText(backupName(), 'application/json', JSON.stringify(state, null, 2));
  toast('ব্যাকআপ ডাউনলোড হয়েছে');
}

const NOT_A_BACKUP = 'ব্যাকআপ ফাইল সঠিক নয়';

/** The farm in a backup file, or null when the file cannot be read or holds no farm the program can save. */
async function backupIn(file) {
  try {
    const doc = JSON.parse(await file.text());
    return isBackup(doc) ? doc : null;
  } catch {
    return null;
  }
}

/**
 * The change handler of the restore file input. A file that is not a backup is refused as such; a restore whose
 * save fails says so. Either way the farm stays as it was stored.
 */
export async function restore(event) {
  const input = event.target;
  const file = input.files?.[0];
  if (!file) return;
  try {
    const doc = await backupIn(file);
    if (!doc) {
      toast(NOT_A_BACKUP, true);
      return;
    }
    const replaceFarm = () => {
      setState(doc);
      repair();
    };
    await saveChange(replaceFarm, 'রিস্টোর সম্পন্ন', applySettings);
  } finally {
    input.value = ''; // the same file chosen again restores again
  }
}
