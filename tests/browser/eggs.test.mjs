// The egg production page against the real host: the three figures, the laying rate of each collection, and
// a record added, edited and deleted, checked on the stored document.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { EggsPage } from './pages/eggs.mjs';
import { dialogClosed, fillForm, storeAndReload, storedWhen, submitForm } from './pages/records.mjs';

const NOW = new Date('2026-09-24T10:00:00Z');
const MARKUP = '<img src=x onerror=window.__xss=1>';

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

  test('a record is added, edited and deleted through the form and the stored document', async () => {
    await eggs.openNew();
    assert.equal(await page.locator('#modalTitle').innerText(), 'ডিম উৎপাদন');
    // The layer batch is proposed although a broiler batch comes first.
    assert.deepEqual([await eggs.field('date').inputValue(), await eggs.field('batchId').inputValue()], ['2026-09-24', 'B-2']);
    await fillForm(page, { total: '10', broken: '12', note: MARKUP });
    await submitForm(page);
    let doc = await storedWhen(host, (d) => d.eggs.length === 3);
    await dialogClosed(page);
    const { id, ...added } = doc.eggs[0];
    assert.match(id, /^E-[0-9a-z]+-[0-9a-z]{5}$/);
    assert.deepEqual(added, {
      date: '2026-09-24',
      batchId: 'B-2',
      batch: 'LY-2607-A',
      total: 10,
      broken: 12,
      saleable: 0,
      note: MARKUP,
    });
    assert.deepEqual((await eggs.cells(eggs.rows.first())).slice(4), ['০ টি', '0.0%', MARKUP]);
    assert.equal((await eggs.stats())[0][2], '3টি রেকর্ড');

    // An edit keeps the fields the form does not show and the record's place; the figures follow.
    doc.eggs[0] = { ...doc.eggs[0], batch: MARKUP, tray: 30 };
    await storeAndReload(page, doc);
    await eggs.open();
    assert.equal((await eggs.cells(eggs.rows.first()))[1], MARKUP);
    await eggs.edit(eggs.rows.first(), { total: '800', broken: '1' });
    doc = await storedWhen(host, (d) => d.eggs[0].total === 800);
    await dialogClosed(page);
    assert.deepEqual(doc.eggs[0], { ...added, id, total: 800, broken: 1, saleable: 799, tray: 30 });
    assert.deepEqual(doc.eggs.map((e) => e.id), [id, 'E-1', 'E-2']);
    assert.deepEqual((await eggs.cells(eggs.rows.first())).slice(4, 6), ['৭৯৯ টি', '100.0%']);
    assert.deepEqual((await eggs.stats()).map((s) => s[1]), ['১,৯২০ টি', '৩০০ টি', '১,৬২০ টি']);

    await eggs.remove(eggs.rows.first());
    doc = await storedWhen(host, (d) => d.eggs.length === 2);
    assert.deepEqual(doc.eggs.map((e) => e.id), ['E-1', 'E-2']);
    await eggs.rows.nth(2).waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => window.__xss), undefined);
  });
});
