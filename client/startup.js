// Page start-up: reads the stored farm, fills the window from it and wires the layers together. The layers
// below know nothing of each other's upper neighbours; what they call upwards (redraw after a save, the
// status panels after a save, a redraw when another window saved) is handed to them here.
import { IS_DESKTOP, DESKTOP_STORAGE, WEB_STORAGE, prepareSave, setStorageMode } from './app/state.js';
import { loadStored, onSaved, repair } from './app/storage.js';
import { startSync } from './app/farm.js';
import { accountStep, showInstalledBox } from './auth/gate.js';
import { PAGES } from './pages/index.js';
import { applySettings } from './ui/branding.js';
import { current, openPage, renderNav, renderPage, setPages } from './shell/shell.js';
import { keepFarmInBrowser, updateStatusUI, warnOfSize } from './shell/status.js';
import { setRedraw, toast } from './ui/framework.js';

/** Page start-up. Nothing is written here: the first save stores the document together with the change. */
export async function init() {
  setPages(PAGES);
  setRedraw(renderPage);
  onSaved(updateStatusUI);
  // After the dialog or page that saved has shown its own toast.
  onSaved(() => setTimeout(warnOfSize));
  try {
    if (!(await loadStored())) repair();
    if (IS_DESKTOP) {
      setStorageMode(DESKTOP_STORAGE);
      showInstalledBox();
    } else {
      setStorageMode(WEB_STORAGE);
    }
    applySettings();
    renderNav();
    openPage('dashboard');
    prepareSave();
    warnOfSize();
    // Another window's save redraws this one; an open dialog, or a page that is a form of its own, keeps
    // what the user typed, and its save lands on the fresh farm.
    startSync(() => {
      applySettings();
      if (PAGES[current]?.keepsInput) updateStatusUI();
      else openPage(current);
      prepareSave();
    });
    await accountStep();
    if (!IS_DESKTOP) {
      registerServiceWorker();
      keepFarmInBrowser();
    }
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
