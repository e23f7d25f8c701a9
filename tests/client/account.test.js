import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import {
  isMobile,
  digest,
  makeAccount,
  checkPassword,
  registrationError,
} from '../../client/logic/account.js';

test('isMobile accepts Bangladeshi mobile numbers and nothing else', () => {
  for (const [text, want] of [
    ['01700000001', true],
    ['01312345678', true],
    ['01999999999', true],
    ['8801700000001', true],
    ['+8801700000001', true],
    ['01012345678', false], // operator digit 0
    ['01112345678', false],
    ['01212345678', false],
    ['0170000000', false], // ten digits
    ['017000000012', false], // twelve digits
    ['0170 0000001', false],
    ['01700-000001', false],
    ['+01700000001', false], // plus without the country code
    ['88017000000', false], // country code, but too short after it
    ['০১৭০০০০০০০১', false], // Bengali digits
    ['', false],
  ]) {
    assert.equal(isMobile(text), want, text);
  }
});

test('digest is SHA-256 of the UTF-8 bytes as lower-case hex', async () => {
  for (const text of ['', 'abc', 'SALT-x-12345পাসওয়ার্ড', ' pass word ']) {
    const want = createHash('sha256').update(text, 'utf8').digest('hex');
    assert.equal(await digest(text), want, JSON.stringify(text));
  }
  assert.equal(await digest('abc'), 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad');
});

test('makeAccount salts the hash and keeps no password', async () => {
  const a = await makeAccount('রহিম', '01700000001', 'secret');
  const b = await makeAccount('রহিম', '01700000001', 'secret');
  assert.deepEqual(Object.keys(a).sort(), ['hash', 'mobile', 'name', 'salt']);
  assert.match(a.salt, /^SALT-[0-9a-z]+-[0-9a-z]{5}$/);
  assert.match(a.hash, /^[0-9a-f]{64}$/);
  assert.equal(a.hash, await digest(a.salt + 'secret'));
  assert.ok(!JSON.stringify(a).includes('secret'));
  assert.notEqual(a.salt, b.salt);
  assert.notEqual(a.hash, b.hash);
});

test('checkPassword compares the number as text and the password as typed', async () => {
  const account = await makeAccount('রহিম', '+8801700000001', ' pw 1 ');
  for (const [mobile, password, want] of [
    ['+8801700000001', ' pw 1 ', true],
    ['+8801700000001', 'pw 1', false], // spaces in a password count
    ['01700000001', ' pw 1 ', false], // same line, other spelling
    ['8801700000001', ' pw 1 ', false],
  ]) {
    assert.equal(await checkPassword(account, mobile, password), want, `${mobile} / ${JSON.stringify(password)}`);
  }
  assert.equal(await checkPassword(null, '+8801700000001', ' pw 1 '), false);
});

test('registrationError reports the first failing check in the words the user sees', () => {
  for (const [mobile, password, confirm, want] of [
    ['01700000001', 'abcd', 'abcd', ''],
    ['+8801700000001', 'a b ', 'a b ', ''], // four characters, spaces included
    ['0170000000', 'ab', 'xy', 'সঠিক মোবাইল নম্বর দিন'], // the number is checked first
    ['01700000001', 'abc', 'abc', 'পাসওয়ার্ড কমপক্ষে ৪ অক্ষরের দিন'],
    ['01700000001', 'abcd', 'abce', 'দুই পাসওয়ার্ড মিলছে না'],
    ['01700000001', 'abcd', 'abcd ', 'দুই পাসওয়ার্ড মিলছে না'],
  ]) {
    assert.equal(registrationError(mobile, password, confirm), want, `${mobile} ${password} ${confirm}`);
  }
});
