// The program by keyboard alone (every step a key press, as a farmer without a mouse makes it), against the
// real host: the sign-in gate holds the focus and the window behind it cannot be reached, registering leads
// to the sign-in form's password, the form dialog holds the focus and gives it back to its opener, and a
// backup is restored from the keyboard.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { seed } from '../../client/logic/demo.js';
import { DEMO_ACCOUNT, Host, launchBrowser, openApp } from './harness.mjs';
import { storedWhen } from './pages/records.mjs';

const focused = (page) =>
  page.evaluate(() => {
    const el = document.activeElement;
    return {
      id: el?.id ?? '',
      text: el?.textContent?.trim() ?? '',
      inGate: Boolean(el?.closest('#authGate')),
      inDialog: Boolean(el?.closest('#modal')),
      inWindow: Boolean(el?.closest('.window')),
      tag: el?.tagName,
    };
  });

/** Presses `key` until `match(focused)` holds, at most `limit` times; fails when it never does. */
async function pressUntil(page, key, match, limit = 40) {
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press(key);
    const now = await focused(page);
    if (match(now)) return now;
  }
  throw new Error(`${key} never reached the element`);
}

/** Where the focus stood after each of `count` presses of `key`. */
async function walk(page, key, count) {
  const seen = [];
  for (let i = 0; i < count; i++) {
    await page.keyboard.press(key);
    seen.push(await focused(page));
  }
  return seen;
}

describe('the program by keyboard', () => {
  let host, browser, page;
  const downloads = [];

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    ({ page } = await openApp(browser));
    page.on('download', (d) => downloads.push(d.suggestedFilename()));
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('the gate holds the focus: 50 Tabs either way never reach the window, whose backup cannot start', async () => {
    await page.waitForFunction(() => document.activeElement?.id === 'loginMobile');
    for (const key of ['Tab', 'Shift+Tab']) {
      const seen = await walk(page, key, 50);
      assert.deepEqual(seen.filter((f) => !f.inGate), [], `${key} stays in the gate`);
      assert.ok(new Set(seen.map((f) => f.id || f.text)).size > 5, `${key} goes round the gate's fields`);
    }
    // The window behind is inert: its backup button takes no focus, so Enter cannot start it, and a click
    // where it stands lands on the gate.
    const behind = await page.evaluate(() => {
      const button = document.getElementById('backupBtn');
      button.focus();
      const r = button.getBoundingClientRect();
      const hit = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
      return { focusTaken: document.activeElement === button, hitsGate: Boolean(hit?.closest('#authGate')) };
    });
    assert.deepEqual(behind, { focusTaken: false, hitsGate: true });
    await page.keyboard.press('Enter');
    await page.keyboard.press('Space');
    assert.deepEqual(downloads, []);
  });

  test('registering leaves the focus in the sign-in password with the new number filled in', async () => {
    await pressUntil(page, 'Tab', (f) => f.text === 'REGISTER');
    await page.keyboard.press('Enter');
    await pressUntil(page, 'Tab', (f) => f.id === 'registerName');
    await page.keyboard.type(DEMO_ACCOUNT.name);
    for (const text of [DEMO_ACCOUNT.mobile, DEMO_ACCOUNT.password, DEMO_ACCOUNT.password]) {
      await page.keyboard.press('Tab');
      await page.keyboard.type(text);
    }
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.activeElement?.id === 'loginPassword');
    assert.equal(await page.locator('#loginMobile').inputValue(), DEMO_ACCOUNT.mobile);
    await page.keyboard.type(DEMO_ACCOUNT.password);
    await page.keyboard.press('Enter');
    await page.locator('#authGate').waitFor({ state: 'hidden' });
    // The focus goes on from the page's entry in the navigation, and the window is no longer inert.
    assert.equal((await focused(page)).text, '⌂ড্যাশবোর্ড');
    assert.equal(await page.locator('.window[inert]').count(), 0);
  });

  test('a dialog opened by Enter holds the focus, ignores Escape and gives the focus back to its opener', async () => {
    await pressUntil(page, 'Tab', (f) => f.text.endsWith('দৈনিক রেকর্ড') && f.inWindow);
    await page.keyboard.press('Enter');
    await pressUntil(page, 'Tab', (f) => f.id === 'addDaily');
    await page.keyboard.press('Enter');
    await page.locator('#modal').waitFor();
    const first = await page.evaluate(() => {
      const el = document.activeElement;
      return { name: el.name, isFirst: el === document.querySelector('#modalBody input, #modalBody select') };
    });
    assert.deepEqual(first, { name: 'date', isFirst: true }, 'the first field has the focus');
    // Behind the open dialog the window is inert and covered.
    assert.equal(await page.locator('.window[inert]').count(), 1);
    assert.equal(
      await page.evaluate(() => {
        const r = document.querySelector('#sidebar .navbtn').getBoundingClientRect();
        return Boolean(document.elementFromPoint(r.x + 5, r.y + 5)?.closest('#modal'));
      }),
      true,
    );
    for (const key of ['Tab', 'Shift+Tab']) {
      const seen = await walk(page, key, 50);
      assert.deepEqual(seen.filter((f) => !f.inDialog), [], `${key} stays in the dialog`);
    }
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#modal').isVisible(), true, 'Escape does not close it');

    await pressUntil(page, 'Tab', (f) => f.id === 'modalCancel');
    await page.keyboard.press('Enter');
    await page.locator('#modal').waitFor({ state: 'hidden' });
    assert.equal((await focused(page)).id, 'addDaily');
    assert.equal(await page.locator('.window[inert]').count(), 0);
  });

  test('after a save the focus goes back to the opener of the page drawn anew', async () => {
    // Opened from the add button and from a row's edit button; the save draws the page, and both, again.
    const cases = [
      { opener: '#addDaily', note: 'নতুন', find: (doc) => doc?.daily.some((d) => d.note === 'নতুন') },
      {
        opener: '#dailyTable [data-act="edit"]',
        note: 'বদল',
        find: (doc) => doc?.daily.some((d) => d.note === 'বদল'),
      },
    ];
    for (const { opener, note, find } of cases) {
      const id = await page.locator(opener).first().evaluate((el) => {
        el.focus();
        return el.dataset.id ?? el.id;
      });
      await page.keyboard.press('Enter');
      await page.locator('#modal').waitFor();
      await pressUntil(page, 'Tab', (f) => f.tag === 'TEXTAREA');
      await page.keyboard.press('Control+A');
      await page.keyboard.type(note);
      await pressUntil(page, 'Tab', (f) => f.text === 'সংরক্ষণ');
      await page.keyboard.press('Enter');
      await page.locator('#modal').waitFor({ state: 'hidden' });
      await storedWhen(host, find, `the record with ${note}`);
      const back = await page.evaluate(() => document.activeElement.dataset.id ?? document.activeElement.id);
      assert.equal(back, id, opener);
      assert.equal(await page.evaluate(() => document.activeElement.isConnected), true);
    }
  });

  test('a backup is restored from the keyboard', async () => {
    const farm = seed();
    farm.settings.businessName = 'কীবোর্ডের খামার';
    farm.batches = farm.batches.slice(0, 1);
    await pressUntil(page, 'Shift+Tab', (f) => f.id === 'restoreInput');
    const ring = await page.locator('#restoreInput').evaluate((el) => getComputedStyle(el.parentElement).outlineStyle);
    assert.equal(ring, 'solid', 'the restore button shows the focus');
    // Playwright starts catching the file chooser only once the page has heard it asked to: a round trip to the
    // page first, since Enter opens the chooser at once (Space only when the key comes up).
    const opened = page.waitForEvent('filechooser');
    await page.evaluate(() => 0);
    await page.keyboard.press('Enter');
    const chooser = await opened;
    await chooser.setFiles({ name: 'farm.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(farm)) });
    await page.locator('#toast', { hasText: 'রিস্টোর সম্পন্ন' }).waitFor();
    const doc = await storedWhen(host, (d) => d?.settings.businessName === 'কীবোর্ডের খামার');
    assert.equal(doc.batches.length, 1);
  });
});
