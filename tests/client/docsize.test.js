import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BODY_CAP, TOO_LARGE, WARN_AT, overCap, sizeWarning } from '../../client/logic/docsize.js';

const MB = 1024 * 1024;

test('the warning starts past half of what the host takes, and names both sizes in Bengali digits', () => {
  for (const [bytes, warns] of [
    [0, false],
    [undefined, false],
    [NaN, false],
    [WARN_AT, false],
    [WARN_AT + 1, true],
    [BODY_CAP, true],
  ]) {
    assert.equal(sizeWarning(bytes) !== '', warns, String(bytes));
  }
  const text = sizeWarning(200.04 * MB);
  assert.match(text, /২০০ MB/);
  assert.match(text, /২৫৬ MB/);
  assert.match(sizeWarning(130.26 * MB), /১৩০\.৩ MB/);
});

test('a document over the limit is refused with words that say the farm is too large', () => {
  assert.equal(overCap(BODY_CAP), false);
  assert.equal(overCap(BODY_CAP + 1), true);
  assert.match(TOO_LARGE, /২৫৬ MB সীমার চেয়ে বড়/);
  assert.match(TOO_LARGE, /সংরক্ষণ হয়নি/);
});

test("the client's limit is the host's body cap, so a farm the client sends is one the host takes", async () => {
  const { readFile } = await import('node:fs/promises');
  const header = await readFile(new URL('../../host/http_message.h', import.meta.url), 'utf8');
  const [, product] = header.match(/kMaxBody\s*=\s*([^;]+);/);
  const hostCap = product.split('*').reduce((n, factor) => n * Number(factor.trim().replace(/u?l*$/i, '')), 1);
  assert.equal(BODY_CAP, hostCap);
});
