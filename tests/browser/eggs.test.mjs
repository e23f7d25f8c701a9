// The egg production page against the real host: the three figures and the laying rate of each collection.
// Adding, editing and deleting a record is in records.test.mjs.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { EggsPage } from './pages/eggs.mjs';

const NOW = new Date('2026-09-24T10:00:00Z');

describe('egg production page', () => {
  let host, browser, page, eggs;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    page = await openSignedIn(browser, { now: NOW });
    eggs = new EggsPage(page);
    await eggs.open();
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('the demo figures and collections, each with its rate over the batch\'s live birds', async () => {
    assert.deepEqual(await eggs.stats(), [
      ['মোট উৎপাদন', '১,১২১ টি', '2টি রেকর্ড'],
      ['মোট বিক্রি', '৩০০ টি', 'ডিম বিক্রয়'],
      ['বর্তমান ডিম স্টক', '৮২১ টি', 'বিক্রয়যোগ্য'],
    ]);
    assert.deepEqual(await eggs.headers.allInnerTexts(), [
      'তারিখ',
      'ব্যাচ',
      'মোট',
      'ভাঙা/নষ্ট',
      'বিক্রয়যোগ্য',
      'উৎপাদন হার',
      'নোট',
      'অ্যাকশন',
    ]);
    // 552 and 569 saleable eggs of the 799 birds the layer batch has now.
    assert.deepEqual((await eggs.cells(eggs.rows.first())).slice(1), ['LY-2607-A', '৫৬০ টি', '৮ টি', '৫৫২ টি', '69.1%', '—']);
    assert.equal((await eggs.cells(eggs.rows.nth(1)))[5], '71.2%');
  });

});
