// The farm opens only in the program's own windows: each comes in through the one-time address the host
// gave the browser it started (a first start, a second start, a start after the host was restarted), a
// window left open over a restart keeps its access, and a window without access says so in Bengali
// without losing what the user typed.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, launchBrowser, openApp, registerAndSignIn, signIn } from './harness.mjs';
import { ShedsPage } from './pages/sheds.mjs';
import { dialogClosed, fillForm, storedWhen, submitForm } from './pages/records.mjs';

const REOPEN = 'অনুমতি নেই: প্রোগ্রামটি আবার খুলুন';

describe('the program\'s own windows', () => {
  let host, browser, first;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  const addShed = async (page, name) => {
    const sheds = new ShedsPage(page);
    await sheds.open();
    await sheds.add({ name, capacity: '500' });
    await dialogClosed(page);
    await storedWhen(host, (d) => d.sheds.some((s) => s.name === name), `${name} stored`);
  };

  test('the window of the first start registers and saves', async () => {
    ({ page: first } = await openApp(browser));
    await registerAndSignIn(first);
    await addShed(first, 'প্রথম শেড');
    assert.equal((await host.readAccount()).mobile, '01711223344');
  });

  test('the window of a second start reads the farm and saves', async () => {
    const { page, context } = await openApp(browser); // the first address is used: the program is started again
    await signIn(page);
    await addShed(page, 'দ্বিতীয় শেড');
    await context.close();
  });

  test('after the host restarts, the window left open and a new window both save', async () => {
    await host.kill();
    await host.start();
    await addShed(first, 'পুরনো জানালার শেড');
    const { page, context } = await openApp(browser);
    await signIn(page);
    await addShed(page, 'নতুন জানালার শেড');
    await context.close();
  });

  test('an address that was used already opens the page but not the farm', async () => {
    const [used] = await host.windowAddresses();
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(used);
    await page.locator('#toast:not(.hidden)', { hasText: REOPEN }).waitFor();
    assert.equal(await page.locator('#sidebar .navbtn').count(), 0, 'no farm drawn');
    await context.close();
  });

  test('a save refused for lost access keeps the form open with what was typed', async () => {
    const { page, context } = await openApp(browser);
    await signIn(page);
    const sheds = new ShedsPage(page);
    await sheds.open();
    const before = await host.readStateText();
    await context.clearCookies();
    await page.locator('#addShed').click();
    await fillForm(page, { name: 'হারানো শেড', capacity: '700' });
    await submitForm(page);
    await page.locator('#toast.error:not(.hidden)', { hasText: REOPEN }).waitFor();
    assert.equal(await page.locator('#modal').isVisible(), true);
    assert.equal(await page.locator('#modalForm [name="name"]').inputValue(), 'হারানো শেড');
    assert.equal(await host.readStateText(), before);
    assert.equal(await sheds.row('হারানো শেড').count(), 0, 'the refused shed is not shown as if saved');
    await context.close();
  });
});
