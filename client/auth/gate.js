// The sign-in gate over the window: one local account per store, a session flag per browser tab.
import { IS_DESKTOP } from '../app/state.js';
import { api } from '../app/storage.js';
import { makeAccount, checkPassword, registrationError } from '../logic/account.js';
import { $, $$ } from '../ui/dom.js';
import { syncInert } from '../ui/dialog.js';

const ACCOUNT_KEY = 'kavrel_poultry_account_v1';
const SESSION_KEY = 'kavrel_poultry_session_v1';
const ACTIVE = 'active';
const SWITCH_TO_LOGIN_MS = 800;

const MSG = {
  registered: 'Local registration সম্পন্ন।',
  noAccount: 'প্রথমে Register করুন',
  wrong: 'Mobile বা Password সঠিক নয়',
  saveFailed: 'অ্যাকাউন্ট সংরক্ষণ হয়নি, আবার চেষ্টা করুন',
  noCrypto: 'এই ব্রাউজারে পাসওয়ার্ড যাচাই করা যাচ্ছে না (নিরাপদ ঠিকানা প্রয়োজন)',
};

/** The stored account, or null when there is none or it cannot be read. */
export async function getAccount() {
  try {
    const account = IS_DESKTOP ? await api('/api/account') : JSON.parse(localStorage.getItem(ACCOUNT_KEY));
    return account && typeof account === 'object' ? account : null;
  } catch {
    return null;
  }
}

export async function saveAccount(account) {
  if (IS_DESKTOP) {
    await api('/api/account', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(account),
    });
  } else {
    localStorage.setItem(ACCOUNT_KEY, JSON.stringify(account));
  }
}

const sessionActive = () => sessionStorage.getItem(SESSION_KEY) === ACTIVE;

// While the gate is up the window behind it is inert, so the focus has to be inside the gate: in the sign-in
// form's password field when the number is there, else in the number field. Once the gate is gone, focus
// that was in it goes to the page's entry in the navigation.
function showGate(shown) {
  const gate = $('#authGate');
  if (!gate) return;
  const hadFocus = gate.contains(document.activeElement);
  gate.classList.toggle('hidden', !shown);
  syncInert();
  if (shown) focusSignIn();
  else if (hadFocus) $('#sidebar .navbtn.active')?.focus();
}

function focusSignIn() {
  const mobile = $('#loginMobile');
  (mobile?.value ? $('#loginPassword') : mobile)?.focus();
}

function setProfileName(name) {
  const el = $('#profileName');
  if (el) el.textContent = name;
}

function say(id, text, ok = false) {
  const el = document.getElementById(id);
  if (!el) return;
  el.textContent = text;
  el.classList.toggle('ok', ok);
}

function showTab(which) {
  for (const tab of $$('[data-auth]')) tab.classList.toggle('active', tab.dataset.auth === which);
  $('#loginForm')?.classList.toggle('hidden', which !== 'login');
  $('#registerForm')?.classList.toggle('hidden', which !== 'register');
}

async function onRegister(e) {
  e.preventDefault();
  const name = $('#registerName').value.trim();
  const mobile = $('#registerMobile').value.trim();
  const password = $('#registerPassword').value;
  const confirm = $('#registerConfirm').value;
  const refusal = registrationError(mobile, password, confirm);
  if (refusal) return say('registerMessage', refusal);
  let account;
  try {
    account = await makeAccount(name, mobile, password);
  } catch {
    return say('registerMessage', MSG.noCrypto);
  }
  try {
    await saveAccount(account);
  } catch {
    return say('registerMessage', MSG.saveFailed);
  }
  say('registerMessage', MSG.registered, true);
  setTimeout(() => {
    $('[data-auth="login"]')?.click();
    const login = $('#loginMobile');
    if (login) login.value = mobile;
    focusSignIn();
  }, SWITCH_TO_LOGIN_MS);
}

async function onLogin(e) {
  e.preventDefault();
  const mobile = $('#loginMobile').value.trim();
  const password = $('#loginPassword').value;
  const account = await getAccount();
  if (!account) return say('loginMessage', MSG.noAccount);
  let ok;
  try {
    ok = await checkPassword(account, mobile, password);
  } catch {
    return say('loginMessage', MSG.noCrypto);
  }
  if (!ok) return say('loginMessage', MSG.wrong);
  say('loginMessage', '');
  sessionStorage.setItem(SESSION_KEY, ACTIVE);
  showGate(false);
  setProfileName(account.name);
}

function onLogout() {
  sessionStorage.removeItem(SESSION_KEY);
  showGate(true);
}

export function bindGate() {
  for (const tab of $$('[data-auth]')) tab.addEventListener('click', () => showTab(tab.dataset.auth));
  $('#registerForm')?.addEventListener('submit', onRegister);
  $('#loginForm')?.addEventListener('submit', onLogin);
  $('#logoutBtn')?.addEventListener('click', onLogout);
}

/** In the desktop program the download link becomes a notice that it is installed. */
export function showInstalledBox() {
  const link = $('#desktopInstallLink');
  if (!link) return;
  const title = $('#installTitle');
  const text = $('#installText');
  if (title) title.textContent = 'WINDOWS APP · INSTALLED';
  if (text) text.textContent = 'PC Local Database · ফার্মের ডেটা এই কম্পিউটারেই';
  link.addEventListener('click', (e) => e.preventDefault());
}

/**
 * Start-up: a stored account fills the sign-in form and the profile; an active session opens the gate, and a
 * gate still up takes the focus unless the user has already put it somewhere. The
 * account is read after the window is drawn, so the user may already be in the number field: what they typed
 * stays, and the stored number goes only into an empty field they are not in.
 */
export async function accountStep() {
  const account = await getAccount();
  if (account) {
    const mobile = $('#loginMobile');
    if (mobile && !mobile.value && document.activeElement !== mobile) mobile.value = account.mobile ?? '';
    setProfileName(account.name ?? '');
    if (sessionActive()) showGate(false);
  }
  const focus = document.activeElement;
  if (!$('#authGate')?.classList.contains('hidden') && (!focus || focus === document.body)) focusSignIn();
}
