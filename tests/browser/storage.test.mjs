// The farm document in the desktop program: first start, failed saves and their retry, backup and restore.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, writeFile, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { Host, enterApp, launchBrowser, openApp, registerAndSignIn, signIn, waitForShell, APP_URL } from './harness.mjs';
import { waitFor } from '../integration/support.mjs';
import { ShellPage } from './pages/shell.mjs';
import { storeAndReload } from './pages/records.mjs';
import { TOO_LARGE, sizeWarning } from '../../client/logic/docsize.js';

describe('farm document (desktop)', () => {
  let host, browser, page, shell, files;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    ({ page } = await openApp(browser));
    shell = new ShellPage(page);
    await registerAndSignIn(page);
    files = await mkdtemp(path.join(tmpdir(), 'kavrel-backups-'));
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
    if (files) await rm(files, { recursive: true, force: true });
  });

  const fixture = async (name, content) => {
    const file = path.join(files, name);
    await writeFile(file, typeof content === 'string' ? content : JSON.stringify(content));
    return file;
  };

  test('a first start shows the demo farm and stores nothing', async () => {
    assert.equal(await shell.brandName.textContent(), 'Kavrel Poultry Farm');
    assert.match(await shell.footerState.textContent(), /^PC LOCAL DATABASE/);
    await shell.open('sheds');
    await page.locator('#content', { hasText: 'শেড-১' }).waitFor();
    assert.equal(await host.readState(), null);
  });

  test('a failed save keeps the dialog open, and the retry stores one record with the demo farm', async () => {
    await page.locator('#addShed').click();
    await page.fill('#modalForm [name="name"]', 'পূর্ব শেড');
    await host.kill();
    await page.locator('#modalForm [type="submit"]').click();
    assert.equal(await shell.toastSays(''), true);
    assert.equal(await shell.modal.isVisible(), true);
    assert.equal(await page.inputValue('#modalForm [name="name"]'), 'পূর্ব শেড');

    await host.start();
    await page.locator('#modalForm [type="submit"]').click();
    assert.equal(await shell.toastSays('তথ্য সংরক্ষণ হয়েছে'), false);
    await shell.modal.waitFor({ state: 'hidden' });
    const stored = await host.readState();
    assert.deepEqual(
      stored.sheds.map((s) => s.name),
      ['পূর্ব শেড', 'শেড-১', 'শেড-২'],
    );
    assert.equal(stored.batches.length, 2); // the demo farm is stored together with the change
    assert.equal(await page.locator('#content tbody tr', { hasText: 'পূর্ব শেড' }).count(), 1);
  });

  test('a delete whose save fails puts the record back where it was', async () => {
    page.once('dialog', (d) => d.accept());
    const id = (await host.readState()).sheds[1].id;
    // The connection drops on the way to the host.
    await page.route('**/api/state', (route) =>
      route.request().method() === 'POST' ? route.abort('connectionreset') : route.continue(),
    );
    await page.locator(`#content button[data-act="delete"][data-id="${id}"]`).click();
    assert.equal(await shell.toastSays('সংরক্ষণ হয়নি'), true);
    await page.unroute('**/api/state');

    // The next save stores the list unchanged, in its old order.
    await page.locator('#addShed').click();
    await page.fill('#modalForm [name="name"]', 'পশ্চিম শেড');
    await page.locator('#modalForm [type="submit"]').click();
    await shell.modal.waitFor({ state: 'hidden' });
    assert.deepEqual(
      (await host.readState()).sheds.map((s) => s.name),
      ['পশ্চিম শেড', 'পূর্ব শেড', 'শেড-১', 'শেড-২'],
    );
  });

  test('a new record whose save failed and was cancelled is neither shown nor stored by a later save', async () => {
    await page.route('**/api/state', (route) =>
      route.request().method() === 'POST' ? route.fulfill({ status: 507, body: '"full"' }) : route.continue(),
    );
    await page.locator('#addShed').click();
    await page.fill('#modalForm [name="name"]', 'অসংরক্ষিত শেড');
    await page.locator('#modalForm [type="submit"]').click();
    assert.equal(await shell.toastSays('সংরক্ষণ হয়নি (Local app service error 507)'), true);
    await page.locator('#modalCancel').click();
    await page.unrouteAll();
    assert.equal(await page.locator('#content', { hasText: 'অসংরক্ষিত শেড' }).count(), 0);

    await page.locator('#addShed').click();
    await page.fill('#modalForm [name="name"]', 'পরের শেড');
    await page.locator('#modalForm [type="submit"]').click();
    await shell.modal.waitFor({ state: 'hidden' });
    const names = (await host.readState()).sheds.map((s) => s.name);
    assert.equal(names[0], 'পরের শেড');
    assert.equal(names.includes('অসংরক্ষিত শেড'), false);
    await page.locator('#content tbody tr', { hasText: 'পরের শেড' }).waitFor();
    assert.equal(await page.locator('#content', { hasText: 'অসংরক্ষিত শেড' }).count(), 0);
  });

  test('a save the host never answers fails in time and is rolled back like any failed save', async () => {
    const context = await browser.newContext();
    const slow = await context.newPage();
    await slow.clock.install();
    await enterApp(slow);
    await waitForShell(slow);
    await signIn(slow);
    const slowShell = new ShellPage(slow);
    await slowShell.open('sheds');
    const stored = await host.readState();
    const row = slow.locator(`#content tbody tr:has(button[data-id="${stored.sheds[0].id}"])`);
    let held = null;
    await slow.route('**/api/state', (route) => (route.request().method() === 'POST' ? (held = route) : route.continue()));
    slow.once('dialog', (d) => d.accept());
    await row.locator('button[data-act="delete"]').click();
    await waitFor(() => held, 'the save to be sent');
    await slow.clock.runFor(39000); // a small farm's save is given 40 s
    assert.equal(await slowShell.toast.isVisible(), false);
    await slow.clock.runFor(2000);
    // The page's timers stand still after a run of its clock, so what it shows is polled from here.
    const toast = async () => ((await slowShell.toast.isVisible()) ? slowShell.toast.textContent() : '');
    assert.ok((await waitFor(toast, 'the failure toast')).startsWith('সংরক্ষণ হয়নি'));
    assert.equal(await row.count(), 1);
    assert.deepEqual(await host.readState(), stored);
    await context.close();
  });

  test('a declined delete question changes nothing and says nothing', async () => {
    const before = await host.readStateText();
    const posts = [];
    const onRequest = (r) => r.url().endsWith('/api/state') && r.method() === 'POST' && posts.push(r);
    page.on('request', onRequest);
    await page.evaluate(() => document.getElementById('toast').classList.add('hidden'));
    page.once('dialog', (d) => d.dismiss());
    const rows = await page.locator('#content tbody tr').count();
    await page.locator('#content button[data-act="delete"]').first().click();
    await page.waitForTimeout(300);
    page.off('request', onRequest);
    assert.deepEqual(posts, []);
    assert.equal(await page.locator('#content tbody tr').count(), rows);
    assert.equal(await shell.toast.isVisible(), false);
    assert.equal(await host.readStateText(), before);
  });

  test('restore replaces the farm, keeps unknown keys and repairs the document', async () => {
    const file = await fixture('good.json', {
      version: 7,
      settings: { businessName: 'সবুজ খামার', phone: '', logo: 'http://' },
      batches: [{ id: 'B-9', batchNo: 'X-1' }],
      sheds: 'not a list',
      custom: { kept: true },
    });
    await shell.restore(file);
    assert.equal(await shell.toastSays('রিস্টোর সম্পন্ন'), false);
    assert.equal(await shell.brandName.textContent(), 'সবুজ খামার');
    assert.equal(await page.inputValue('#restoreInput'), '');
    // An address that cannot be resolved leaves the logo broken, and the farm still opens after a reload.
    assert.equal(await page.getAttribute('#brandLogo', 'src'), 'http://');

    const stored = await host.readState();
    assert.equal(stored.version, 1);
    assert.equal(stored.settings.businessName, 'সবুজ খামার');
    assert.equal(stored.settings.phone, ''); // a key stored empty stays empty
    assert.equal(stored.settings.lowFeed, 100); // missing keys come from the demo settings
    assert.deepEqual(stored.sheds, []);
    assert.deepEqual(stored.expenses, []);
    assert.deepEqual(stored.custom, { kept: true });

    await page.reload();
    await waitForShell(page);
    assert.equal(await shell.brandName.textContent(), 'সবুজ খামার');
  });

  test('a file that is not a backup is refused and changes nothing', async () => {
    const before = await host.readStateText();
    for (const [name, content] of [
      ['broken.json', '{"settings": {'],
      ['no-settings.json', { batches: [] }],
      ['batches-not-list.json', { settings: { businessName: 'x' }, batches: {} }],
      ['list.json', [{ settings: {}, batches: [] }]],
    ]) {
      await page.evaluate(() => document.getElementById('toast').classList.add('hidden'));
      await shell.restore(await fixture(name, content));
      assert.equal(await shell.toastSays('ব্যাকআপ ফাইল সঠিক নয়'), true, name);
    }
    assert.equal(await host.readStateText(), before);
    assert.equal(await shell.brandName.textContent(), 'সবুজ খামার');
  });

  test('a restore whose save fails leaves the farm as stored, so a later save cannot store the backup', async () => {
    await page.route('**/api/state', (route) =>
      route.request().method() === 'POST' ? route.abort('connectionreset') : route.continue(),
    );
    await page.evaluate(() => document.getElementById('toast').classList.add('hidden'));
    await shell.restore(await fixture('other-farm.json', { settings: { businessName: 'অন্য খামার' }, batches: [] }));
    assert.equal(await shell.toastSays('সংরক্ষণ হয়নি'), true);
    await page.unrouteAll();
    assert.equal(await shell.brandName.textContent(), 'সবুজ খামার');

    await shell.open('sheds');
    await page.locator('#addShed').click();
    await page.fill('#modalForm [name="name"]', 'পরে যোগ');
    await page.locator('#modalForm [type="submit"]').click();
    await shell.modal.waitFor({ state: 'hidden' });
    const stored = await host.readState();
    assert.equal(stored.settings.businessName, 'সবুজ খামার');
    assert.deepEqual(stored.sheds.map((s) => s.name), ['পরে যোগ']);
  });

  test("backup downloads the document as indented JSON named with the farmer's date", async () => {
    // 05:00 in Dhaka on the 15th, while the UTC date is still the 14th.
    const { context, page: dhaka } = await openApp(browser, APP_URL, { timezoneId: 'Asia/Dhaka' });
    await dhaka.clock.setFixedTime(new Date('2026-12-14T23:00:00Z'));
    await dhaka.reload();
    await waitForShell(dhaka);
    await signIn(dhaka);
    const dhakaShell = new ShellPage(dhaka);
    const download = await dhakaShell.backup();
    assert.equal(download.suggestedFilename(), 'poultry-farm-backup-2026-12-15.json');
    const text = await readFile(await download.path(), 'utf8');
    const doc = JSON.parse(text);
    assert.equal(text, JSON.stringify(doc, null, 2));
    assert.deepEqual(doc, await host.readState());
    assert.equal(await dhakaShell.toastSays('ব্যাকআপ ডাউনলোড হয়েছে'), false);
    await context.close();
  });

  test('a failed read at start-up shows the error and draws nothing', async () => {
    const { context, page: broken } = await browser.newContext().then(async (context) => ({
      context,
      page: await context.newPage(),
    }));
    await broken.route('**/api/state', (route) => route.fulfill({ status: 500, body: 'x' }));
    await enterApp(broken);
    await broken
      .locator('#toast.error', { hasText: 'অ্যাপ চালু করতে সমস্যা: Local app service error 500' })
      .waitFor();
    assert.equal(await broken.locator('#sidebar .navbtn').count(), 0);
    assert.equal(await broken.locator('#authGate').isVisible(), true);
    await context.close();
  });

  test('the window beats every five seconds without a body', async () => {
    const context = await browser.newContext();
    const beats = [];
    context.on('request', (r) => {
      if (r.url().endsWith('/api/heartbeat')) beats.push(r);
    });
    const p = await context.newPage();
    await enterApp(p);
    await waitFor(() => beats.length >= 2, 'two heartbeats', 10000);
    for (const r of beats) {
      assert.equal(r.method(), 'POST');
      assert.equal(r.postData(), null);
    }
    await context.close();
  });

  test('a farm past half the size limit is warned of once a session; one over it is refused before it is sent', async () => {
    // The page measures a save by its body's size; a stand-in size makes the farm as large as a test needs.
    const context = await browser.newContext();
    await context.addInitScript(() => {
      const real = Object.getOwnPropertyDescriptor(Blob.prototype, 'size').get;
      Object.defineProperty(Blob.prototype, 'size', {
        get() {
          const stand = Number(sessionStorage.getItem('standInSize'));
          return stand && this.type === 'application/json' ? stand : real.call(this);
        },
      });
    });
    const big = await context.newPage();
    await enterApp(big);
    await waitForShell(big);
    await signIn(big);
    const bigShell = new ShellPage(big);
    const posts = [];
    big.on('request', (r) => r.url().endsWith('/api/state') && r.method() === 'POST' && posts.push(r));
    const addShed = async (name) => {
      await bigShell.open('sheds');
      await big.locator('#addShed').click();
      await big.fill('#modalForm [name="name"]', name);
      await big.locator('#modalForm [type="submit"]').click();
    };
    const MB = 1024 * 1024;
    const warning = sizeWarning(200 * MB);
    const standIn = (bytes) => big.evaluate((n) => sessionStorage.setItem('standInSize', String(n)), bytes);

    await standIn(200 * MB);
    await addShed('বড় খামারের শেড');
    assert.equal(await bigShell.toastSays(warning), true);
    assert.equal(await big.locator('#storageNote #sizeWarning').textContent(), warning);
    await bigShell.modal.waitFor({ state: 'hidden' });
    // Once a session: the next save says only that it saved, and the note keeps the warning.
    await addShed('আরেক শেড');
    await bigShell.modal.waitFor({ state: 'hidden' });
    assert.equal(await bigShell.toastSays('তথ্য সংরক্ষণ হয়েছে'), false);
    await big.waitForTimeout(300);
    assert.equal(await bigShell.toast.textContent(), 'তথ্য সংরক্ষণ হয়েছে');
    assert.equal(await big.locator('#sizeWarning').count(), 1);

    // Over the limit: refused at once in words, nothing sent, nothing kept in the window.
    const stored = await host.readStateText();
    const sent = posts.length;
    await standIn(300 * MB);
    await addShed('সীমার বাইরের শেড');
    assert.equal(await bigShell.toastSays(TOO_LARGE), true);
    assert.equal(await bigShell.modal.isVisible(), true);
    assert.equal(posts.length, sent);
    await big.locator('#modalCancel').click();
    assert.equal(await big.locator('#content', { hasText: 'সীমার বাইরের শেড' }).count(), 0);
    assert.equal(await host.readStateText(), stored);

    // The host's refusal of a body it could not take whole says the same, for a form and for a delete.
    await standIn(0);
    await big.route('**/api/state', (route) =>
      route.request().method() === 'POST' ? route.fulfill({ status: 400, body: '{"error":"invalid json"}' }) : route.continue(),
    );
    await addShed('ফেরত শেড');
    assert.equal(await bigShell.toastSays(TOO_LARGE), true);
    await big.locator('#modalCancel').click();
    await big.evaluate(() => document.getElementById('toast').classList.add('hidden'));
    big.once('dialog', (d) => d.accept());
    await big.locator('#content button[data-act="delete"]').first().click();
    assert.equal(await bigShell.toastSays(TOO_LARGE), true);
    await big.unrouteAll();

    // After a reload the warning comes again with the first large save.
    await big.reload();
    await waitForShell(big);
    assert.equal(await big.locator('#sizeWarning').count(), 0);
    await standIn(150 * MB);
    await addShed('নতুন দিনের শেড');
    assert.equal(await bigShell.toastSays(sizeWarning(150 * MB)), true);
    await context.close();
  });

  test('a stored document without settings is not loaded: the demo farm shows instead', async () => {
    await storeAndReload(page, { version: 1, sheds: [{ id: 'SH-9', name: 'হারানো শেড' }], batches: [] });
    await shell.open('sheds');
    await page.locator('#content', { hasText: 'শেড-১' }).waitFor();
    assert.equal(await page.locator('#content', { hasText: 'হারানো শেড' }).count(), 0);
  });
});
