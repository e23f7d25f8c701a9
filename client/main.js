// Entry point of the client bundle: binds the fixed buttons, starts the timers and loads the farm.
import { IS_DESKTOP } from './app/state.js';
import { bindGate } from './auth/gate.js';
import { backup, restore } from './shell/backup.js';
import {
  bindContentClicks,
  bindLayoutChanges,
  bindQuickButtons,
  setLang,
  startClock,
  startHeartbeat,
} from './shell/shell.js';
import { showVersion } from './shell/status.js';
import { init } from './startup.js';
import { closeModal } from './ui/framework.js';
import { bindOverlays } from './ui/dialog.js';
import { $ } from './ui/dom.js';

$('#modalClose')?.addEventListener('click', closeModal);
$('#modalCancel')?.addEventListener('click', closeModal);
$('#backupBtn')?.addEventListener('click', backup);
$('#restoreInput')?.addEventListener('change', restore);
$('#bnBtn')?.addEventListener('click', () => setLang('bn'));
$('#enBtn')?.addEventListener('click', () => setLang('en'));
showVersion();
bindGate();
bindOverlays();
bindQuickButtons();
bindContentClicks();
bindLayoutChanges();
startClock();
if (IS_DESKTOP) startHeartbeat();
init();
