// The local account's pure parts: the mobile-number check and the salted password hash.
import { uid } from './values.js';
import { SALT_PREFIX } from './document.js';

// A Bangladeshi mobile number: 01, an operator digit 3-9 and eight digits, optionally led by 88 or +88.
const MOBILE = /^(?:\+?88)?01[3-9][0-9]{8}$/;

export const isMobile = (text) => MOBILE.test(String(text ?? ''));

export const makeSalt = () => uid(SALT_PREFIX);

/** SHA-256 of the UTF-8 bytes of `text`, as 64 lower-case hex digits. Needs Web Crypto (a secure origin). */
export async function digest(text) {
  const subtle = globalThis.crypto?.subtle;
  if (!subtle) throw new Error('Web Crypto unavailable');
  const bytes = new Uint8Array(await subtle.digest('SHA-256', new TextEncoder().encode(text)));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

/** A new account record for `password`; the password itself is never kept. */
export async function makeAccount(name, mobile, password) {
  const salt = makeSalt();
  return { name, mobile, salt, hash: await digest(salt + password) };
}

/** True when `mobile` and `password` match the account (the number is compared as typed text). */
export async function checkPassword(account, mobile, password) {
  if (!account || mobile !== account.mobile) return false;
  return (await digest(String(account.salt ?? '') + password)) === account.hash;
}

export const REGISTER_ERRORS = Object.freeze({
  mobile: 'সঠিক মোবাইল নম্বর দিন',
  short: 'পাসওয়ার্ড কমপক্ষে ৪ অক্ষরের দিন',
  mismatch: 'দুই পাসওয়ার্ড মিলছে না',
});

/** The first reason a registration is refused, or '' when it may go ahead. */
export function registrationError(mobile, password, confirm) {
  if (!isMobile(mobile)) return REGISTER_ERRORS.mobile;
  if (password.length < 4) return REGISTER_ERRORS.short;
  if (password !== confirm) return REGISTER_ERRORS.mismatch;
  return '';
}
