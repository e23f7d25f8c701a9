// The chick purchases page against the real host: the list with its dues, a purchase added, edited and
// deleted, checked on the stored document, and the form opened over another page by the quick button.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { ChicksPage } from './pages/chicks.mjs';
import { DashboardPage } from './pages/dashboard.mjs';
import { ShellPage } from './pages/shell.mjs';
import { dialogClosed, fillForm, storeAndReload, storedWhen, submitForm } from './pages/records.mjs';

const NOW = new Date('2026-09-24T10:00:00Z');
const MARKUP = '<img src=x onerror=window.__xss=1>';

describe('chick purchases page', () => {
  let host, browser, page, chicks, shell;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    page = await openSignedIn(browser, { now: NOW });
    chicks = new ChicksPage(page);
    shell = new ShellPage(page);
    await chicks.open();
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('the demo purchases are listed in stored order with what is still owed', async () => {
    assert.deepEqual(await chicks.headers.allInnerTexts(), [
      'তারিখ',
      'ব্যাচ',
      'সাপ্লায়ার',
      'বাচ্চা',
      'দর',
      'মোট',
      'পরিশোধ',
      'বাকি',
      'অ্যাকশন',
    ]);
    assert.deepEqual((await chicks.cells(chicks.rows.first())).slice(1), [
      'BR-2609-A',
      'শ্রীমঙ্গল হ্যাচারি',
      '১,০০০ পাখি',
      '৳ ৭০',
      '৳ ৭০,০০০',
      '৳ ৫০,০০০',
      '৳ ২০,০০০',
    ]);
    assert.equal(await chicks.rows.count(), 2);
  });

  test('a purchase is added, edited and deleted through the form and the stored document', async () => {
    await chicks.openNew();
    assert.equal(await page.locator('#modalTitle').innerText(), 'বাচ্চা ক্রয়');
    const proposed = {};
    for (const name of ['date', 'batchId', 'supplierId', 'birds', 'rate', 'paid', 'note']) {
      proposed[name] = await chicks.field(name).inputValue();
    }
    assert.deepEqual(proposed, { date: '2026-09-24', batchId: 'B-1', supplierId: 'SP-1', birds: '500', rate: '0', paid: '0', note: '' });
    await fillForm(page, { batchId: 'B-2', supplierId: 'SP-2', birds: '1000', rate: '70', paid: '50000', note: MARKUP });
    await submitForm(page);
    let doc = await storedWhen(host, (d) => d.chickPurchases.length === 3);
    await dialogClosed(page);
    const { id, ...added } = doc.chickPurchases[0];
    assert.match(id, /^CP-[0-9a-z]+-[0-9a-z]{5}$/);
    assert.deepEqual(added, {
      date: '2026-09-24',
      batchId: 'B-2',
      batch: 'LY-2607-A',
      supplierId: 'SP-2',
      supplier: 'নূর ফিড এজেন্সি',
      birds: 1000,
      rate: 70,
      total: 70000,
      paid: 50000,
      note: MARKUP,
    });
    // Buying chicks is money owed, not birds: the batch keeps the birds it was placed with.
    assert.equal(doc.batches.find((b) => b.id === 'B-2').initialBirds, 800);
    assert.deepEqual((await chicks.cells(chicks.rows.first())).slice(1, 3), ['LY-2607-A', 'নূর ফিড এজেন্সি']);

    // A stored copy holding markup shows as text; an edit keeps the fields the form does not show and the
    // record's place, and takes the copies afresh.
    doc.chickPurchases[0] = { ...doc.chickPurchases[0], supplier: MARKUP, invoiceNo: 'H-17' };
    await storeAndReload(page, doc);
    await chicks.open();
    const edited = chicks.rows.first();
    assert.equal((await chicks.cells(edited))[2], MARKUP);
    await chicks.edit(edited, { paid: '80000' });
    doc = await storedWhen(host, (d) => d.chickPurchases[0].paid === 80000);
    await dialogClosed(page);
    assert.deepEqual(doc.chickPurchases[0], { ...added, id, paid: 80000, invoiceNo: 'H-17' });
    assert.deepEqual(doc.chickPurchases.map((p) => p.id), [id, 'CP-1', 'CP-2']);
    // Paid above the total: the due shows below zero.
    assert.equal((await chicks.cells(chicks.rows.first()))[7], '৳ -১০,০০০');

    await chicks.remove(chicks.rows.first());
    doc = await storedWhen(host, (d) => d.chickPurchases.length === 2);
    assert.deepEqual(doc.chickPurchases.map((p) => p.id), ['CP-1', 'CP-2']);
    await page.locator('#chickTable tbody tr').nth(2).waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => window.__xss), undefined);
  });

  test('the quick button opens the form over the dashboard, which is drawn again after the save', async () => {
    const dash = new DashboardPage(page);
    await dash.open();
    assert.deepEqual(await dash.lines(dash.dues), [
      ['ক্রেতার বাকি', '৳ ৪০০'],
      ['সাপ্লায়ার বাকি', '৳ ৪৮,৭০০'],
    ]);
    await shell.quick('chick');
    assert.equal(await page.locator('#modalTitle').innerText(), 'বাচ্চা ক্রয়');
    await fillForm(page, { supplierId: 'SP-2', birds: '100', rate: '50', paid: '' });
    await submitForm(page);
    const doc = await storedWhen(host, (d) => d.chickPurchases.length === 3);
    assert.deepEqual([doc.chickPurchases[0].total, doc.chickPurchases[0].paid], [5000, 0]);
    await dash.dues.getByText('৳ ৫৩,৭০০').waitFor();
    assert.equal(await shell.pageTitle.innerText(), 'ড্যাশবোর্ড');
  });
});
