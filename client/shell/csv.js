// The CSV buttons of the list pages: each page names its lists in the page table, and once the page has
// drawn itself its lists' buttons join its actions, each downloading its list as the page shows it.
import { state, figures } from '../app/state.js';
import { CSV_TYPE, csvName, listCSV } from '../logic/exports.js';
import { listOf } from '../logic/lists.js';
import { today } from '../logic/values.js';
import { $ } from '../ui/dom.js';
import { downloadText } from '../ui/download.js';
import { actionBtn, bindButton } from '../ui/framework.js';

/**
 * Adds a secondary button per list after the page's own actions.
 * @param {string[]} [keys]  the collections the page lists
 */
export function addCsvActions(keys) {
  const bar = $('#pageActions');
  if (!bar || !keys?.length) return;
  const lists = keys.map(listOf);
  bar.insertAdjacentHTML('beforeend', lists.map((l) => actionBtn(l.button, l.buttonLabel, 'secondary')).join(''));
  for (const l of lists) {
    bindButton(l.button, () => downloadText(csvName(l.key), CSV_TYPE, listCSV(state, l.key, figures(), today())));
  }
}
