// The expenses page against the real host: the three figures and the list, an expense added, edited and
// deleted, read back from the stored file, stored markup shown as text, and a farm without expenses.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { ExpensesPage } from './pages/expenses.mjs';
import { XSS, newId } from './pages/feed.mjs';
import { dialogClosed, fillForm, storeAndReload, storedWhen, submitForm } from './pages/records.mjs';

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

  test('an expense is added first, edited with its unknown fields kept, and deleted', async () => {
    await expenses.openNew();
    assert.equal(await page.locator('#modalTitle').innerText(), 'খরচ যোগ');
    assert.deepEqual(await expenses.formValues(['date', 'category', 'title', 'amount', 'note']), {
      date: '2026-09-24',
      category: 'বিদ্যুৎ',
      title: '',
      amount: '0',
      note: '',
    });
    // Dated tomorrow: it counts in the total only.
    await fillForm(page, { date: '2026-09-25', category: 'পরিবহন', title: 'ফিড আনা', amount: '850.5', note: 'ভ্যান' });
    await submitForm(page);
    let doc = await storedWhen(host, (d) => d.expenses.length === 3);
    await dialogClosed(page);
    const { id, ...added } = doc.expenses[0];
    assert.match(id, newId('X'));
    assert.deepEqual(added, { date: '2026-09-25', category: 'পরিবহন', title: 'ফিড আনা', amount: 850.5, note: 'ভ্যান' });
    assert.deepEqual(await expenses.stats(), [
      ['আজকের খরচ', '৳ ২,৬৫০', 'আজ'],
      ['মোট অন্যান্য খরচ', '৳ ৩,৫০০.৫', '3টি এন্ট্রি'],
      FEED_BOUGHT,
    ]);
    assert.deepEqual((await expenses.table())[0], ['২৫ সেপ, ২০২৬', 'পরিবহন', 'ফিড আনা', '৳ ৮৫০.৫', 'ভ্যান']);

    doc.expenses[0] = { ...doc.expenses[0], receipt: { no: 'R-3' } };
    await storeAndReload(page, doc);
    await expenses.open();
    await expenses.rows.first().locator('[data-act="edit"]').click();
    assert.equal(await page.locator('#modalTitle').innerText(), 'খরচ সম্পাদনা');
    // Moved to today with the amount emptied: nothing is checked, and an empty amount is 0.
    await fillForm(page, { date: '2026-09-24', title: '', amount: '', note: '' });
    await submitForm(page);
    doc = await storedWhen(host, (d) => d.expenses[0].amount === 0);
    await dialogClosed(page);
    assert.deepEqual(doc.expenses[0], { id, date: '2026-09-24', category: 'পরিবহন', title: '', amount: 0, note: '', receipt: { no: 'R-3' } });
    assert.deepEqual(doc.expenses.map((x) => x.id), [id, 'X-1', 'X-2']);
    assert.deepEqual((await expenses.table())[0], ['২৪ সেপ, ২০২৬', 'পরিবহন', '', '৳ ০', '—']);

    await expenses.remove(expenses.rows.first());
    doc = await storedWhen(host, (d) => d.expenses.length === 2);
    assert.deepEqual(doc.expenses.map((x) => x.id), ['X-1', 'X-2']);
    await expenses.rows.nth(2).waitFor({ state: 'detached' });
    assert.equal((await expenses.stats())[1][2], '2টি এন্ট্রি');
  });

  test('stored markup shows as text; a farm without expenses shows zeros and the header row alone', async () => {
    const doc = await host.readState();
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
