// The daily records page against the real host: the diary with its mortality tags. Adding, editing and deleting
// an entry is in records.test.mjs.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { DailyPage } from './pages/daily.mjs';

const NOW = new Date('2026-09-24T10:00:00Z');

describe('daily records page', () => {
  let host, browser, page, daily;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    page = await openSignedIn(browser, { now: NOW });
    daily = new DailyPage(page);
    await daily.open();
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('the demo diary is listed in stored order, deaths at the alert limit in red', async () => {
    assert.deepEqual(await daily.headers.allInnerTexts(), [
      'তারিখ',
      'ব্যাচ',
      'মৃত্যু',
      'কুলিং/বাদ',
      'গড় ওজন',
      'ফিড',
      'পানি',
      'তাপমাত্রা',
      'নোট',
      'অ্যাকশন',
    ]);
    assert.deepEqual((await daily.cells(daily.rows.first())).slice(1), [
      'BR-2609-A',
      '৪',
      '০',
      '১.১৫ কেজি',
      '৯২ কেজি',
      '১৮০ লি.',
      '২৯°C',
      'স্বাভাবিক',
    ]);
    // 4, 2 and 1 deaths against the demo limit of 3.
    assert.deepEqual(await daily.rows.locator('td:nth-child(3) .tag').evaluateAll((tags) => tags.map((t) => t.className)), [
      'tag bad',
      'tag ok',
      'tag ok',
    ]);
  });

});
