// The daily records page against the real host: the diary with its mortality tags, and an entry added, edited
// and deleted, checked on the stored document.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { DailyPage } from './pages/daily.mjs';
import { dialogClosed, fillForm, storeAndReload, storedWhen, submitForm } from './pages/records.mjs';

const NOW = new Date('2026-09-24T10:00:00Z');
const MARKUP = '<img src=x onerror=window.__xss=1>';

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

  test('an entry is added, edited and deleted through the form and the stored document', async () => {
    await daily.openNew();
    assert.equal(await page.locator('#modalTitle').innerText(), 'দৈনিক রেকর্ড');
    assert.deepEqual(
      [await daily.field('date').inputValue(), await daily.field('batchId').inputValue(), await daily.field('temp').inputValue()],
      ['2026-09-24', 'B-1', '28'],
    );
    await fillForm(page, { batchId: 'B-2', mortality: '3', cull: '', avgWeight: '1.5', feedKg: '84.5', waterLitres: '150', note: MARKUP });
    await submitForm(page);
    let doc = await storedWhen(host, (d) => d.daily.length === 4);
    await dialogClosed(page);
    const { id, ...added } = doc.daily[0];
    assert.match(id, /^D-[0-9a-z]+-[0-9a-z]{5}$/);
    assert.deepEqual(added, {
      date: '2026-09-24',
      batchId: 'B-2',
      batch: 'LY-2607-A',
      mortality: 3,
      cull: 0,
      avgWeight: 1.5,
      feedKg: 84.5,
      waterLitres: 150,
      temp: 28,
      note: MARKUP,
    });
    const first = daily.rows.first();
    assert.deepEqual(await daily.cells(first).then((c) => [c[1], c[2], c[8]]), ['LY-2607-A', '৩', MARKUP]);
    assert.equal(await first.locator('.tag.bad').count(), 1);

    // An edit keeps the fields the form does not show and the record's place; one death below the limit is green.
    doc.daily[0] = { ...doc.daily[0], batch: MARKUP, vet: 'ডা. করিম' };
    await storeAndReload(page, doc);
    await daily.open();
    assert.equal((await daily.cells(daily.rows.first()))[1], MARKUP);
    await daily.edit(daily.rows.first(), { mortality: '2', temp: '' });
    doc = await storedWhen(host, (d) => d.daily[0].mortality === 2);
    await dialogClosed(page);
    assert.deepEqual(doc.daily[0], { ...added, id, mortality: 2, temp: 0, vet: 'ডা. করিম' });
    assert.deepEqual(doc.daily.map((d) => d.id), [id, 'D-1', 'D-2', 'D-3']);
    await daily.rows.first().locator('.tag.ok').waitFor();

    await daily.remove(daily.rows.first());
    doc = await storedWhen(host, (d) => d.daily.length === 3);
    assert.deepEqual(doc.daily.map((d) => d.id), ['D-1', 'D-2', 'D-3']);
    await daily.rows.nth(3).waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => window.__xss), undefined);
  });
});
