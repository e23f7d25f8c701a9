// The chick purchases page against the real host: the list with its dues, and the form opened over another
// page by the quick button. Adding, editing and deleting a purchase is in records.test.mjs.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { ChicksPage } from './pages/chicks.mjs';
import { DashboardPage } from './pages/dashboard.mjs';
import { ShellPage } from './pages/shell.mjs';
import { fillForm, storedWhen, submitForm } from './pages/records.mjs';

const NOW = new Date('2026-09-24T10:00:00Z');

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
