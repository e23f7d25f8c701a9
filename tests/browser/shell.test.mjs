// The window around the pages in the desktop program: navigation, language, titles, clock, quick buttons, dialog.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, enterApp, launchBrowser, registerAndSignIn, waitForShell, recordWorkerRegistrations } from './harness.mjs';
import { ShellPage } from './pages/shell.mjs';

const BENGALI_NAV = [
  'ড্যাশবোর্ড', 'শেড/ঘর', 'ব্যাচ/ফ্লক', 'বাচ্চা ক্রয়', 'খাদ্য/ফিড', 'ওষুধ/ভ্যাকসিন', 'দৈনিক রেকর্ড', 'ডিম উৎপাদন',
  'বিক্রয়', 'ক্রেতা', 'সাপ্লায়ার', 'বাকি/পেমেন্ট', 'খরচ', 'রিপোর্ট', 'সেটিংস',
];
const ENGLISH_NAV = [
  'Dashboard', 'Sheds', 'Flocks/Batches', 'Chick Purchases', 'Feed', 'Medicine & Vaccine', 'Daily Record',
  'Egg Production', 'Sales', 'Customers', 'Suppliers', 'Payments', 'Expenses', 'Reports', 'Settings',
];

describe('window shell (desktop)', () => {
  let host, browser, page, shell;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    const context = await browser.newContext({ viewport: { width: 1280, height: 780 } });
    await context.addInitScript(recordWorkerRegistrations);
    page = await context.newPage();
    await enterApp(page);
    await waitForShell(page);
    shell = new ShellPage(page);
    await registerAndSignIn(page);
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('starts on the dashboard with the fifteen pages in Bengali', async () => {
    assert.deepEqual(await shell.navLabels(), BENGALI_NAV);
    assert.equal(await shell.activeNav.getAttribute('data-page'), 'dashboard');
    assert.equal(await shell.pageTitle.textContent(), 'ড্যাশবোর্ড');
    assert.equal(await shell.windowTitle.textContent(), 'Kavrel Poultry Farm — ড্যাশবোর্ড');
    assert.equal(await page.title(), 'Kavrel Poultry Farm — মুরগীর ফার্ম ম্যানেজমেন্ট');
  });

  test('English switches labels and titles, not the page content', async () => {
    await shell.open('sheds');
    await shell.english();
    assert.deepEqual(await shell.navLabels(), ENGLISH_NAV);
    assert.equal(await shell.pageTitle.textContent(), 'Sheds');
    assert.equal(await shell.windowTitle.textContent(), 'Kavrel Poultry Farm — Sheds');
    assert.equal(await shell.activeNav.getAttribute('data-page'), 'sheds');
    assert.match(await shell.content.textContent(), /শেড-১/);
    assert.equal(await page.locator('#enBtn.active').count(), 1);
    assert.equal(await page.locator('#bnBtn.active').count(), 0);

    await shell.open('batches');
    assert.equal(await shell.pageTitle.textContent(), 'Flocks/Batches');
    await shell.bengali();
    assert.equal(await shell.pageTitle.textContent(), 'ব্যাচ/ফ্লক');
    assert.equal(await page.locator('#bnBtn.active').count(), 1);
  });

  test('a reload returns to the dashboard in Bengali', async () => {
    await shell.english();
    await shell.open('sheds');
    await page.reload();
    await waitForShell(page);
    assert.equal(await shell.activeNav.getAttribute('data-page'), 'dashboard');
    assert.equal(await shell.pageTitle.textContent(), 'ড্যাশবোর্ড');
    assert.deepEqual(await shell.navLabels(), BENGALI_NAV);
  });

  test('the clock ticks in Bengali digits', async () => {
    await page.locator('#clock', { hasText: /[০-৯]{2}/u }).waitFor({ timeout: 3000 });
  });

  test('the report quick button opens the reports page', async () => {
    await shell.quick('report');
    assert.equal(await shell.pageTitle.textContent(), 'রিপোর্ট');
    assert.equal(await shell.activeNav.getAttribute('data-page'), 'reports');
  });

  test('close and cancel leave the dialog without saving', async () => {
    await shell.open('sheds');
    const posts = [];
    const onRequest = (r) => r.url().endsWith('/api/state') && r.method() === 'POST' && posts.push(r);
    page.on('request', onRequest);
    for (const button of ['#modalCancel', '#modalClose']) {
      await page.locator('#addShed').click();
      await page.fill('#modalForm [name="name"]', 'বাতিল শেড');
      await page.locator(button).click();
      await shell.modal.waitFor({ state: 'hidden' });
    }
    await page.waitForTimeout(200); // a save would have been sent at once
    page.off('request', onRequest);
    assert.deepEqual(posts, []);
    assert.equal(await host.readState(), null);
    assert.equal(await page.locator('#content', { hasText: 'বাতিল শেড' }).count(), 0);
  });

  test('the program spells য়, ড় and ঢ় as single letters, as the page and stored farms do', async () => {
    // Letter + nukta looks the same on screen but compares unequal: a batch type, a menu label or a
    // message would then differ from the same word in the page, a backup or a test.
    const script = await page.evaluate(() => fetch('/poultry-app.js').then((r) => r.text()));
    const split = script.split('\n').filter((line) => /[\u09AF\u09A1\u09A2]\u09BC/u.test(line));
    assert.deepEqual(split, []);
  });

  test('no service worker is registered in the desktop program', async () => {
    assert.deepEqual(await page.evaluate(() => window.__workerScripts), []);
  });

  test('a second toast replaces the first and stays its own full time', async () => {
    const context = await browser.newContext();
    const p = await context.newPage();
    await p.clock.install();
    await enterApp(p);
    await waitForShell(p);
    const toast = new ShellPage(p).toast;
    const shown = (text) => p.locator('#toast:not(.hidden)', { hasText: text }).waitFor();

    await p.setInputFiles('#restoreInput', { name: 'x.json', mimeType: 'application/json', buffer: Buffer.from('{') });
    await shown('ব্যাকআপ ফাইল সঠিক নয়');
    await p.clock.runFor(2000);
    await p.evaluate(() => document.getElementById('backupBtn').click());
    await shown('ব্যাকআপ ডাউনলোড হয়েছে');
    assert.equal(await toast.evaluate((el) => el.classList.contains('error')), false);
    await p.clock.runFor(2000); // past the first toast's end
    assert.equal(await toast.isVisible(), true);
    await p.clock.runFor(700);
    assert.equal(await toast.isVisible(), false);
    await context.close();
  });
});
