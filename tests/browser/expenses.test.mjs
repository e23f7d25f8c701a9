// The expenses page against the real host: the three figures and the list, stored markup shown as text, and a
// farm without expenses. Adding, editing and deleting an expense is in records.test.mjs.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { ExpensesPage } from './pages/expenses.mjs';
import { XSS } from './pages/feed.mjs';
import { storeAndReload } from './pages/records.mjs';
import { seed } from '../../client/logic/demo.js';

const NOW = new Date('2026-09-24T10:00:00Z');
const FEED_BOUGHT = ['ফিড ক্রয়', '৳ ১,০২,৭০০', 'ইনপুট খরচ']; // 49,600 + 53,100, paid or not

describe('expenses page', () => {
  let host, browser, page, expenses;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    page = await openSignedIn(browser, { now: NOW });
    expenses = new ExpensesPage(page);
    await expenses.open();
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('the demo figures and expenses are shown', async () => {
    assert.deepEqual(await expenses.stats(), [
      ['আজকের খরচ', '৳ ২,৬৫০', 'আজ'],
      ['মোট অন্যান্য খরচ', '৳ ২,৬৫০', '2টি এন্ট্রি'],
      FEED_BOUGHT,
    ]);
    assert.deepEqual(await expenses.headers.allInnerTexts(), ['তারিখ', 'ক্যাটাগরি', 'বিবরণ', 'পরিমাণ', 'নোট', 'অ্যাকশন']);
    assert.deepEqual(await expenses.table(), [
      ['২৪ সেপ, ২০২৬', 'বিদ্যুৎ', 'শেড ফ্যান ও লাইট', '৳ ১,৪৫০', '—'],
      ['২৪ সেপ, ২০২৬', 'কর্মচারী', 'দৈনিক শ্রমিক', '৳ ১,২০০', '—'],
    ]);
  });

  test('stored markup shows as text; a farm without expenses shows zeros and the header row alone', async () => {
    const doc = seed();
    doc.expenses.unshift({ id: 'X-x', date: '2026-09-20', category: XSS, title: XSS, amount: 5, note: XSS });
    await storeAndReload(page, doc);
    await expenses.open();
    assert.deepEqual((await expenses.table())[0], ['২০ সেপ, ২০২৬', XSS, XSS, '৳ ৫', XSS]);
    await expenses.rows.first().locator('[data-act="edit"]').click();
    assert.deepEqual(await expenses.formValues(['title', 'note']), { title: XSS, note: XSS });
    await page.locator('#modalCancel').click();
    assert.equal(await page.evaluate(() => window.__xss), undefined);

    await storeAndReload(page, { ...doc, expenses: [] });
    await expenses.open();
    assert.deepEqual(await expenses.stats(), [
      ['আজকের খরচ', '৳ ০', 'আজ'],
      ['মোট অন্যান্য খরচ', '৳ ০', '0টি এন্ট্রি'],
      FEED_BOUGHT,
    ]);
    assert.equal(await expenses.headers.count(), 6);
    assert.equal(await expenses.rows.count(), 0);
  });
});
