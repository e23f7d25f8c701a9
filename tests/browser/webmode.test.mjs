// The same page served from another origin (web mode): IndexedDB, the account in local storage,
// no heartbeat, and a service worker. The page's files come from the host; a tiny server re-serves them.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import {
  Host,
  enterApp,
  launchBrowser,
  registerAndSignIn,
  signIn,
  waitForShell,
  recordWorkerRegistrations,
  APP_URL,
  DEMO_ACCOUNT,
  ORIGIN,
} from './harness.mjs';
import { ShedsPage } from './pages/sheds.mjs';
import { dialogClosed } from './pages/records.mjs';
import { ShellPage } from './pages/shell.mjs';
import { DATA_PLACE_LABEL, VERSION_LABEL } from '../../client/logic/settings.js';

// Another loopback address: a secure origin for Web Crypto and service workers, but not the desktop host.
const WEB_HOST = '127.0.0.2';
const WEB_PORT = 17900;
const WEB_URL = `http://${WEB_HOST}:${WEB_PORT}/`;
const WORKER = "self.addEventListener('fetch', () => {});\n";

function startWebServer() {
  const server = http.createServer(async (req, res) => {
    const { pathname } = new URL(req.url, WEB_URL);
    if (pathname === '/sw.js') {
      res.writeHead(200, { 'Content-Type': 'text/javascript' });
      return res.end(WORKER);
    }
    if (req.method !== 'GET' || pathname.startsWith('/api/')) {
      res.writeHead(404);
      return res.end();
    }
    const upstream = await fetch(ORIGIN + pathname);
    res.writeHead(upstream.status, { 'Content-Type': upstream.headers.get('content-type') ?? 'application/octet-stream' });
    res.end(Buffer.from(await upstream.arrayBuffer()));
  });
  return new Promise((resolve) => server.listen(WEB_PORT, WEB_HOST, () => resolve(server)));
}

const readIndexedDB = () =>
  new Promise((resolve, reject) => {
    const open = indexedDB.open('KavrelPoultryFarmDB');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('app').objectStore('app').get('state');
      get.onsuccess = () => resolve(get.result ?? null);
      get.onerror = () => reject(get.error);
    };
  });

/** An init script: the browser answers `granted` when the page asks it to keep the site's data, and counts the asks. */
const answerPersist = (granted) => {
  window.__persistAsked = 0;
  Object.defineProperty(navigator.storage, 'persist', {
    value: async () => {
      window.__persistAsked += 1;
      return granted;
    },
  });
};

/** A fresh profile on `url` whose browser answers `granted` to the page's request to keep its data. */
async function openWithPersist(browser, url, granted) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 780 } });
  await context.addInitScript(answerPersist, granted);
  const page = await context.newPage();
  if (url.startsWith(ORIGIN)) await enterApp(page); // the program's own window comes in through its address
  else await page.goto(url);
  await waitForShell(page);
  return { context, page };
}

const reminderShown = (page) => page.locator('#toast:not(.hidden)', { hasText: 'ব্যাকআপ' }).isVisible();

describe('web mode', () => {
  let host, server, browser, context, page, shell;
  const requests = [];

  before(async () => {
    host = await Host.create();
    server = await startWebServer();
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1280, height: 780 } });
    await context.addInitScript(recordWorkerRegistrations);
    context.on('request', (r) => requests.push(r.url()));
    page = await context.newPage();
    await page.goto(WEB_URL);
    await waitForShell(page);
    shell = new ShellPage(page);
  });
  after(async () => {
    await browser?.close();
    await new Promise((r) => (server ? server.close(r) : r()));
    await host?.stop();
  });

  test('keeps the download link and names browser storage', async () => {
    assert.equal(await page.textContent('#installTitle'), 'DOWNLOAD WINDOWS APP');
    assert.equal(await page.getAttribute('#desktopInstallLink', 'href'), 'downloads/KAVREL-POULTRY-FARM.exe');
    assert.match(await shell.footerState.textContent(), /^BROWSER LOCAL DATABASE/);
  });

  test('registers a service worker and sends no heartbeat', async () => {
    await page.waitForFunction(async () => (await navigator.serviceWorker.getRegistrations()).length === 1);
    assert.deepEqual(await page.evaluate(() => window.__workerScripts), ['sw.js']);
    await page.waitForTimeout(1500); // the desktop program beats at once on load
    assert.deepEqual(requests.filter((u) => u.includes('/api/')), []);
  });

  test('the account lives in local storage, not with the host', async () => {
    await registerAndSignIn(page);
    const account = JSON.parse(await page.evaluate(() => localStorage.getItem('kavrel_poultry_account_v1')));
    assert.equal(account.mobile, DEMO_ACCOUNT.mobile);
    assert.match(account.hash, /^[0-9a-f]{64}$/);
    assert.ok(!JSON.stringify(account).includes(DEMO_ACCOUNT.password));
    assert.equal(await host.readAccount(), null);
  });

  test('saves go to IndexedDB and come back after a reload', async () => {
    assert.equal(await page.evaluate(readIndexedDB), null); // nothing stored before the first save
    await shell.open('sheds');
    await page.locator('#addShed').click();
    await page.fill('#modalForm [name="name"]', 'ব্রাউজার শেড');
    await page.locator('#modalForm [type="submit"]').click();
    await shell.modal.waitFor({ state: 'hidden' });

    const stored = await page.evaluate(readIndexedDB);
    assert.deepEqual(stored.sheds.map((s) => s.name), ['ব্রাউজার শেড', 'শেড-১', 'শেড-২']);
    assert.equal(await host.readState(), null);

    await page.reload();
    await waitForShell(page);
    await page.locator('#authGate').waitFor({ state: 'hidden' }); // the tab's session survives
    await shell.open('sheds');
    await page.locator('#content', { hasText: 'ব্রাউজার শেড' }).waitFor();
  });

  test('the footer and the settings page name the version, and the farm kept in this browser', async () => {
    const asked = requests.length;
    const beat = await fetch(`${ORIGIN}/api/heartbeat`, { method: 'POST' });
    const version = beat.headers.get('X-Kavrel-Version');
    assert.equal(await page.textContent('#footerVersion'), `V${version} POULTRY FARM DESKTOP • Trevano`);
    await shell.open('settings');
    const lines = await page.locator('#programFacts .reportline').evaluateAll((ls) =>
      ls.map((l) => [...l.children].map((c) => c.textContent)),
    );
    assert.deepEqual(lines, [
      [VERSION_LABEL, version],
      [DATA_PLACE_LABEL, 'এই ব্রাউজারে (IndexedDB), এই কম্পিউটারেই'],
    ]);
    assert.deepEqual(requests.slice(asked).filter((u) => u.includes('/api/')), [], 'nothing asked of a host');
  });

  test('two tabs saving alternately keep every entry, in IndexedDB and on both pages', async () => {
    const other = await context.newPage();
    await other.goto(WEB_URL);
    await waitForShell(other);
    await signIn(other); // the session flag belongs to each tab
    for (const p of [page, other]) await new ShedsPage(p).open();
    const names = ['প্রথম ট্যাব শেড', 'দ্বিতীয় ট্যাব শেড', 'তৃতীয় শেড'];
    for (const [i, name] of names.entries()) {
      const p = i % 2 ? other : page;
      await new ShedsPage(p).add({ name });
      await dialogClosed(p);
    }
    const stored = await page.evaluate(readIndexedDB);
    assert.deepEqual(stored.sheds.map((s) => s.name).slice(0, 4), [...names.reverse(), 'ব্রাউজার শেড']);
    for (const p of [page, other]) {
      for (const name of names) await new ShedsPage(p).row(name).waitFor();
    }
    await other.close();
  });

  test('without IndexedDB the demo farm shows and a save fails with the reason', async () => {
    const bare = await browser.newContext({ viewport: { width: 1280, height: 780 } });
    await bare.addInitScript(() => Object.defineProperty(window, 'indexedDB', { value: undefined }));
    const p = await bare.newPage();
    await p.goto(WEB_URL);
    await waitForShell(p);
    await registerAndSignIn(p);
    const bareShell = new ShellPage(p);
    await bareShell.open('sheds');
    await p.locator('#content', { hasText: 'শেড-১' }).waitFor();
    await p.locator('#addShed').click();
    await p.fill('#modalForm [name="name"]', 'হারানো শেড');
    await p.locator('#modalForm [type="submit"]').click();
    assert.equal(await bareShell.toastSays('IndexedDB unavailable'), true);
    assert.equal(await bareShell.modal.isVisible(), true);
    await bare.close();
  });

  test("asks the browser to keep the farm and shows its answer beside the storage note", async () => {
    for (const [granted, answer] of [
      [true, 'স্থায়ী সংরক্ষণ: হ্যাঁ'],
      [false, 'স্থায়ী সংরক্ষণ: না'],
    ]) {
      const { context: ctx, page: p } = await openWithPersist(browser, WEB_URL, granted);
      await p.locator('#persistNote', { hasText: answer }).waitFor();
      assert.equal(await p.textContent('#persistNote'), answer);
      assert.equal(await p.evaluate(() => window.__persistAsked), 1);
      const note = await p.locator('#storageNote').innerText();
      assert.match(note, /^ডেটা স্টোরেজ\nWeb\/PWA: সব ফার্ম ডেটা এই ব্রাউজারের IndexedDB-তে থাকবে।/);
      assert.match(note, /সার্ভারে ফার্ম ডেটা: NONE$/);
      assert.equal(await reminderShown(p), !granted, 'a backup reminder only when the browser may clear the farm');
      await ctx.close();
    }
    const { context: desktop, page: d } = await openWithPersist(browser, APP_URL, false);
    await d.locator('#storageNote', { hasText: 'Desktop app' }).waitFor();
    assert.equal(await d.locator('#persistNote').count(), 0, 'the program keeps the farm in its own file');
    assert.equal(await d.evaluate(() => window.__persistAsked), 0);
    await desktop.close();
  });

  test('a browser that may clear the farm reminds of a backup once a day', async () => {
    const { context: ctx, page: p } = await openWithPersist(browser, WEB_URL, false);
    const startUp = async () => {
      await p.reload();
      await waitForShell(p);
      await p.locator('#persistNote', { hasText: 'না' }).waitFor(); // the reminder, if any, comes with it
      return reminderShown(p);
    };
    await p.locator('#persistNote', { hasText: 'না' }).waitFor();
    assert.equal(await reminderShown(p), true, 'the first start of the day');
    assert.equal(await startUp(), false, 'a second start on the same day');
    await p.clock.setFixedTime(Date.now() + 24 * 3600 * 1000);
    assert.equal(await startUp(), true, 'the next day');
    await ctx.close();
  });
});
