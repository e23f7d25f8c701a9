// Two windows on one farm, as a second start of the program opens: each saves the whole farm, so neither may
// erase what the other stored. Both windows share one browser profile, as the program's windows do.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, enterApp, launchBrowser, registerAndSignIn, signIn, waitForShell } from './harness.mjs';
import { ShedsPage } from './pages/sheds.mjs';
import { SettingsPage } from './pages/settings.mjs';
import { dialogClosed, fillForm, storedWhen, submitForm } from './pages/records.mjs';
import { waitFor } from '../integration/support.mjs';

/** Another window of the same profile, signed in with the account the first one registered. */
async function secondWindow(context) {
  const page = await context.newPage();
  await enterApp(page); // through a second start of the program, as the user opens another window
  await waitForShell(page);
  await signIn(page);
  return page;
}

const shedNames = (doc) => doc.sheds.map((s) => s.name);

/**
 * Holds the next save of the farm from each of `pages` in the browser until `release()`, which lets them all go
 * at once: two saves made from the same farm then reach the host together, before either window hears of
 * the other's. Later saves pass.
 */
async function holdNextSaves(pages) {
  let release;
  const released = new Promise((resolve) => (release = resolve));
  const held = [];
  for (const page of pages) {
    let holding = true;
    await page.route('**/api/state', async (route) => {
      if (!holding || route.request().method() !== 'POST') return route.fallback();
      holding = false;
      held.push(route);
      await released;
      await route.fallback();
    });
  }
  return { held, release };
}

/** Starts recording every toast the page shows, as [text, is an error]. */
function recordToasts(page) {
  return page.evaluate(() => {
    window.__toasts = [];
    const toast = document.getElementById('toast');
    new MutationObserver(() => {
      if (!toast.classList.contains('hidden')) window.__toasts.push([toast.textContent, toast.classList.contains('error')]);
    }).observe(toast, { attributes: true, childList: true, characterData: true, subtree: true });
  });
}

describe('two windows on one farm', () => {
  let host, browser, context, first, second;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1280, height: 780 } });
    first = await context.newPage();
    await enterApp(first);
    await waitForShell(first);
    await registerAndSignIn(first);
    second = await secondWindow(context);
    for (const page of [first, second]) await new ShedsPage(page).open();
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('saving alternately in both windows keeps every entry, stored and shown in both', async () => {
    const names = ['উত্তর শেড', 'দক্ষিণ শেড', 'পূর্ব শেড', 'পশ্চিম শেড'];
    for (const [i, name] of names.entries()) {
      const page = i % 2 ? second : first;
      await new ShedsPage(page).add({ name });
      await dialogClosed(page);
    }
    const doc = await storedWhen(host, (d) => d.sheds.length === 6, 'six sheds');
    assert.deepEqual(shedNames(doc), [...names.reverse(), 'শেড-১', 'শেড-২']);
    for (const page of [first, second]) {
      const sheds = new ShedsPage(page);
      for (const name of names) await sheds.row(name).waitFor();
    }
  });

  test("an open dialog keeps what was typed when the other window saves, and its save lands on the fresh farm", async () => {
    await second.locator('#addShed').click();
    await fillForm(second, { name: 'গুদাম শেড', capacity: '350' });

    await new ShedsPage(first).add({ name: 'নতুন শেড' });
    await dialogClosed(first);
    await new ShedsPage(second).row('নতুন শেড').waitFor(); // drawn behind the dialog
    assert.equal(await second.locator('#modal').isVisible(), true);
    assert.equal(await second.inputValue('#modalForm [name="name"]'), 'গুদাম শেড');

    await submitForm(second);
    const doc = await storedWhen(host, (d) => d.sheds.some((s) => s.name === 'গুদাম শেড'), 'the second window\'s shed');
    assert.deepEqual(shedNames(doc).slice(0, 2), ['গুদাম শেড', 'নতুন শেড']);
    await new ShedsPage(first).row('গুদাম শেড').waitFor();
  });

  test('a delete in one window is not undone by the next save of the other', async () => {
    const firstSheds = new ShedsPage(first);
    await firstSheds.remove('উত্তর শেড');
    await storedWhen(host, (d) => !shedNames(d).includes('উত্তর শেড'), 'the delete');
    await new ShedsPage(second).row('উত্তর শেড').waitFor({ state: 'detached' });

    await new ShedsPage(second).add({ name: 'শেষ শেড' });
    const doc = await storedWhen(host, (d) => shedNames(d).includes('শেষ শেড'), 'the last shed');
    assert.equal(shedNames(doc).includes('উত্তর শেড'), false);
  });

  test('the settings page keeps what is typed there when the other window saves', async () => {
    const settings = new SettingsPage(second);
    await settings.open();
    await settings.fill({ businessName: 'নতুন নামের খামার' });

    // An expense shows in the other window's summary once that window has read the farm again.
    await first.locator('#sidebar .navbtn[data-page="expenses"]').click();
    await first.locator('#addExpense').click();
    await fillForm(first, { title: 'জেনারেটর', amount: '123456' });
    await submitForm(first);
    await dialogClosed(first);
    await second.locator('#rightSummary', { hasText: '১,২৬,১০৬' }).waitFor(); // 1450 + 1200 + 123456 in Bengali digits
    assert.equal(await settings.input('businessName').inputValue(), 'নতুন নামের খামার');

    await settings.save();
    const doc = await storedWhen(host, (d) => d.settings.businessName === 'নতুন নামের খামার', 'the new name');
    assert.equal(doc.expenses[0].title, 'জেনারেটর');
  });

  test('two saves made from the same farm and sent at the same moment both land', async () => {
    for (const page of [first, second]) await new ShedsPage(page).open();
    const names = ['বাম শেড', 'ডান শেড'];
    const saves = await holdNextSaves([first, second]);
    for (const [i, page] of [first, second].entries()) {
      await recordToasts(page);
      await page.locator('#addShed').click();
      await fillForm(page, { name: names[i] });
      await submitForm(page);
    }
    await waitFor(() => saves.held.length === 2, 'both saves held in the browser');
    saves.release();

    for (const page of [first, second]) {
      await dialogClosed(page);
      assert.deepEqual(await page.evaluate(() => window.__toasts), [['তথ্য সংরক্ষণ হয়েছে', false]]);
    }
    const doc = await storedWhen(host, (d) => names.every((n) => shedNames(d).includes(n)), 'both sheds');
    assert.equal(new Set(doc.sheds.map((s) => s.id)).size, doc.sheds.length, 'no shed stored twice');
    for (const page of [first, second]) {
      for (const name of names) await new ShedsPage(page).row(name).waitFor();
      await page.unroute('**/api/state');
    }
  });
});
