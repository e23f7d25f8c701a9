// The feed page against the real host: stock cards, recent lists, the three forms and the stock check,
// checked on the stored document. The browser's clock is fixed, so a new record's date is known.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { ERROR_TOAST, XSS, newId, FeedPage } from './pages/feed.mjs';
import { dialogClosed, storeAndReload, storedWhen } from './pages/records.mjs';

const NOW = new Date('2026-09-24T10:00:00Z');

describe('feed page', () => {
  let host, browser, page, feed;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    page = await openSignedIn(browser, { now: NOW });
    feed = new FeedPage(page);
    await feed.open();
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('the demo items show stock and low limit; the lists show purchases with totals and usage', async () => {
    assert.deepEqual(await feed.cardLines('ব্রয়লার স্টার্টার'), [
      'ব্রয়লার স্টার্টার',
      'ACI · কেজি',
      '৬৮০ কেজি',
      'Low limit ১২০',
    ]);
    assert.equal(await feed.isLow('ব্রয়লার স্টার্টার'), false);
    assert.deepEqual(await feed.lineTexts('purchase'), [
      ['০২ সেপ, ২০২৬ · ব্রয়লার স্টার্টার · ৮০০ কেজি', '৳ ৪৯,৬০০'],
      ['০৩ সেপ, ২০২৬ · লেয়ার ফিড · ৯০০ কেজি', '৳ ৫৩,১০০'],
    ]);
    assert.deepEqual((await feed.lineTexts('use'))[0], ['২০ সেপ, ২০২৬ · BR-2609-A · ব্রয়লার স্টার্টার', '৬২০ কেজি']);
  });

  test('a new item, a purchase and a use of all its stock are stored first with ids, numbers and copies', async () => {
    await feed.add('item', { name: 'ফিনিশার', brand: 'Kazi', unit: 'বস্তা', openingStock: '10.5', minStock: '0' });
    let doc = await storedWhen(host, (d) => d.feeds.length === 4);
    await dialogClosed(page);
    const { id: feedId, ...item } = doc.feeds[0];
    assert.match(feedId, newId('F'));
    assert.deepEqual(item, {
      name: 'ফিনিশার',
      brand: 'Kazi',
      unit: 'বস্তা',
      openingStock: 10.5,
      minStock: 0,
      note: '',
    });
    // A limit of 0 falls back to the farm's 100, which the stock is under.
    assert.deepEqual(await feed.cardLines('ফিনিশার'), ['ফিনিশার', 'Kazi · বস্তা', '১০.৫ বস্তা', 'Low limit ১০০']);
    assert.equal(await feed.isLow('ফিনিশার'), true);

    await feed.add('purchase', {
      feedId,
      supplierId: 'SP-2',
      quantity: '20',
      rate: '1250.5',
      paid: '5000',
      note: 'নগদ',
    });
    doc = await storedWhen(host, (d) => d.feedPurchases.length === 3);
    await dialogClosed(page);
    const { id: purchaseId, ...purchase } = doc.feedPurchases[0];
    assert.match(purchaseId, newId('FP'));
    assert.deepEqual(purchase, {
      date: '2026-09-24',
      feedId,
      feed: 'ফিনিশার',
      supplierId: 'SP-2',
      supplier: 'নূর ফিড এজেন্সি',
      quantity: 20,
      rate: 1250.5,
      total: 25010,
      paid: 5000,
      note: 'নগদ',
    });
    assert.deepEqual((await feed.lineTexts('purchase'))[0], ['২৪ সেপ, ২০২৬ · ফিনিশার · ২০ কেজি', '৳ ২৫,০১০']);

    // 30.5 are in stock: one more is refused, the dialog stays and nothing is stored.
    await feed.add('use', { batchId: 'B-2', feedId, quantity: '31.5' });
    await page.locator(ERROR_TOAST, { hasText: 'ফিড স্টকে পর্যাপ্ত পরিমাণ নেই' }).waitFor();
    assert.equal(await page.locator('#modal').isVisible(), true);
    assert.equal(await page.locator('#modalTitle').innerText(), 'ফিড ব্যবহার');
    assert.equal((await host.readState()).feedUsage.length, 2);
    await page.fill('#modalForm [name="quantity"]', '30.5');
    await page.locator('#modalForm [type="submit"]').click();
    doc = await storedWhen(host, (d) => d.feedUsage.length === 3);
    await dialogClosed(page);
    const { id: useId, ...use } = doc.feedUsage[0];
    assert.match(useId, newId('FU'));
    assert.deepEqual(use, {
      date: '2026-09-24',
      batchId: 'B-2',
      batch: 'LY-2607-A',
      feedId,
      feed: 'ফিনিশার',
      quantity: 30.5,
      note: '',
    });
    assert.deepEqual((await feed.cardLines('ফিনিশার'))[2], '০ বস্তা');
    assert.deepEqual((await feed.lineTexts('use'))[0], ['২৪ সেপ, ২০২৬ · LY-2607-A · ফিনিশার', '৩০.৫ কেজি']);
  });

  test('edits keep their place and unknown fields; an edited use may take back what it drew', async () => {
    const doc = await host.readState();
    doc.feeds[0] = { ...doc.feeds[0], bagKg: 50 };
    doc.feedPurchases[0] = { ...doc.feedPurchases[0], invoiceNo: 'INV-7' };
    doc.feedUsage[0] = { ...doc.feedUsage[0], shift: { by: 'রহিম' } };
    await storeAndReload(page, doc);
    await feed.open();

    await feed.edit('item', 'ফিনিশার', { name: 'ফিনিশার-২', minStock: '' });
    let saved = await storedWhen(host, (d) => d.feeds[0].name === 'ফিনিশার-২');
    await dialogClosed(page);
    const [savedItem] = saved.feeds;
    assert.deepEqual(
      [savedItem.id, savedItem.bagKg, savedItem.minStock, saved.feeds.length],
      [doc.feeds[0].id, 50, 0, 4],
    );
    assert.equal(saved.feedPurchases[0].feed, 'ফিনিশার'); // copied when the purchase was saved

    // The stock is 0, but the use had drawn 30.5 from the same item.
    await feed.edit('use', 'ফিনিশার', { quantity: '30' });
    saved = await storedWhen(host, (d) => d.feedUsage[0].quantity === 30);
    await dialogClosed(page);
    assert.deepEqual(
      [saved.feedUsage[0].id, saved.feedUsage[0].feed, saved.feedUsage[0].shift, saved.feedUsage.length],
      [doc.feedUsage[0].id, 'ফিনিশার-২', { by: 'রহিম' }, 3],
    );

    await feed.edit('purchase', 'ফিনিশার', { rate: '1000' });
    saved = await storedWhen(host, (d) => d.feedPurchases[0].rate === 1000);
    await dialogClosed(page);
    const [purchase] = saved.feedPurchases;
    assert.deepEqual(
      [purchase.total, purchase.feed, purchase.invoiceNo, saved.feedPurchases.length],
      [20000, 'ফিনিশার-২', 'INV-7', 3],
    );
    assert.deepEqual((await feed.cardLines('ফিনিশার-২')).slice(2), ['০.৫ বস্তা', 'Low limit ১০০']);
  });

  test('deleting a use raises the stock; deleting an item leaves its records in the lists', async () => {
    await feed.remove('use', 'ফিনিশার-২');
    await storedWhen(host, (d) => d.feedUsage.length === 2);
    await feed.line('use', 'ফিনিশার-২').waitFor({ state: 'detached' });
    assert.equal((await feed.cardLines('ফিনিশার-২'))[2], '৩০.৫ বস্তা');

    await feed.remove('item', 'ফিনিশার-২');
    const doc = await storedWhen(host, (d) => d.feeds.length === 3);
    await feed.card('ফিনিশার-২').waitFor({ state: 'detached' });
    assert.equal(doc.feedPurchases[0].feed, 'ফিনিশার-২');
    assert.equal(await feed.line('purchase', 'ফিনিশার-২').count(), 1);

    await feed.remove('purchase', 'ফিনিশার-২');
    await storedWhen(host, (d) => d.feedPurchases.length === 2);
    await feed.line('purchase', 'ফিনিশার-২').waitFor({ state: 'detached' });
  });

  test('stored markup shows as text on the cards and in both lists; empty lists say so', async () => {
    const doc = await host.readState();
    doc.feeds[0] = { ...doc.feeds[0], name: XSS, brand: XSS, unit: XSS };
    doc.feedPurchases[0] = { ...doc.feedPurchases[0], feed: XSS };
    doc.feedUsage = [{ ...doc.feedUsage[0], batch: XSS, feed: XSS }];
    await storeAndReload(page, doc);
    await feed.open();
    assert.deepEqual((await feed.cardLines(XSS)).slice(0, 3), [XSS, `${XSS} · ${XSS}`, `৬৮০ ${XSS}`]);
    assert.match((await feed.lineTexts('purchase'))[0][0], new RegExp(` · ${XSS} · ৮০০ কেজি$`));
    assert.match((await feed.lineTexts('use'))[0][0], new RegExp(` · ${XSS} · ${XSS}$`));
    assert.equal(await page.locator('#content img').count(), 0);
    assert.equal(await page.evaluate(() => window.__xss), undefined);

    doc.feedUsage = [];
    await storeAndReload(page, doc);
    await feed.open();
    assert.equal(await feed.lists.use.locator('.empty').innerText(), 'কোন তথ্য নেই');
  });
});
