// The dashboard and the status panels against the real host, on the demo farm with the browser's clock on
// the demo's last day, so today's figures are known.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { DashboardPage } from './pages/dashboard.mjs';
import { BatchesPage } from './pages/batches.mjs';
import { storeAndReload, storedWhen } from './pages/records.mjs';

const NOW = new Date('2026-09-24T10:00:00Z');

describe('dashboard and status panels', () => {
  let host, browser, page, dash;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    page = await openSignedIn(browser, { now: NOW });
    dash = new DashboardPage(page);
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('the eight cards on the demo farm', async () => {
    assert.deepEqual(await dash.stats(), [
      ['বর্তমান মুরগী', '১,৭৭২ পাখি', 'ধারণ ক্ষমতা ২,৭০০ পাখি'],
      ['আজকের ডিম', '৫৬৯ টি', 'স্টক ৮২১ টি'],
      ['ফিড স্টক', '১,৮২০ কেজি', '0টি Low Stock'],
      ['আজ মৃত্যু', '৩ টি', 'সতর্কতা প্রয়োজন'],
      ['মোট বিক্রয়', '৳ ১২,০০০', '2টি চালান'],
      ['মোট ক্রয়/ইনপুট', '৳ ২,৫১,৩৫০', 'বাচ্চা + ফিড + ওষুধ'],
      ['অন্যান্য খরচ', '৳ ২,৬৫০', '2টি খরচ'],
      ['আনুমানিক ফলাফল', '৳ -২,৪২,০০০', 'বিক্রয় - ইনপুট - খরচ'],
    ]);
    assert.equal(await dash.statColor('আনুমানিক ফলাফল'), 'var(--red)');
  });

  test('running batches, alerts and dues on the demo farm', async () => {
    assert.deepEqual(await dash.lines(dash.running), [
      ['BR-2609-A · ব্রয়লার · 23 দিন', '৯৭৩ পাখি'],
      ['LY-2607-A · লেয়ার · 76 দিন', '৭৯৯ পাখি'],
    ]);
    assert.deepEqual(await dash.notices(), ['⚠️ আজ মৃত্যু ৩টি — কারণ যাচাই করুন']);
    assert.deepEqual(await dash.lines(dash.dues), [
      ['ক্রেতার বাকি', '৳ ৪০০'],
      ['সাপ্লায়ার বাকি', '৳ ৪৮,৭০০'],
    ]);
  });

  test('the status panels: footer, summary and storage note of the desktop program', async () => {
    assert.equal(await dash.footerState.innerText(), 'PC LOCAL DATABASE • ১,৭৭২ মুরগী • ৮২১ ডিম');
    assert.deepEqual(await dash.summaryLines(), [
      ['বর্তমান মুরগী', '১,৭৭২ পাখি'],
      ['আজকের ডিম', '৫৬৯ টি'],
      ['আজ মৃত্যু', '৩'],
      ['মোট বিক্রয়', '৳ ১২,০০০'],
      ['মোট খরচ', '৳ ২,৬৫০'],
      ['ক্রেতার বাকি', '৳ ৪০০'],
    ]);
    const note = await dash.storageNote.innerText();
    assert.match(note, /^ডেটা স্টোরেজ\nDesktop app: সব ফার্ম ডেটা এই PC-র Local AppData ফাইলে থাকবে।/);
    assert.match(note, /সার্ভারে ফার্ম ডেটা: NONE$/);
  });

  test('a shortcut opens its page', async () => {
    await dash.shortcuts.filter({ hasText: 'ডিম এন্ট্রি' }).click();
    assert.equal(await page.locator('#pageTitle').innerText(), 'ডিম উৎপাদন');
    await dash.open();
  });

  test('the status panels follow a delete', async () => {
    const batches = new BatchesPage(page);
    await batches.open();
    await batches.remove('LY-2607-A');
    await storedWhen(host, (d) => d.batches.length === 1);
    await page.locator('#footerState', { hasText: '৯৭৩ মুরগী' }).waitFor();
    assert.equal(await dash.footerState.innerText(), 'PC LOCAL DATABASE • ৯৭৩ মুরগী • ৮২১ ডিম');
    assert.deepEqual((await dash.summaryLines())[0], ['বর্তমান মুরগী', '৯৭৩ পাখি']);
    await dash.open();
  });

  test('low stock alerts name the item as typed and a zero result is green', async () => {
    const doc = await host.readState();
    doc.feeds = [{ id: 'F-9', name: '<i>স্টার্টার</i>', unit: 'বস্তা', openingStock: 100, minStock: 0 }];
    doc.medicines = [{ id: 'M-9', name: 'ভিটামিন & C', unit: 'মি.লি.', openingStock: 4.5, minStock: 5 }];
    doc.settings.mortalityAlert = 10;
    doc.batches[0].status = 'শেষ';
    Object.assign(doc, { chickPurchases: [], feedPurchases: [], medicinePurchases: [] });
    doc.sales = [{ id: 'S-9', total: 700, category: 'অন্যান্য' }];
    doc.expenses = [{ id: 'X-9', amount: 700 }];
    await storeAndReload(page, doc);
    assert.deepEqual(await dash.notices(), [
      '⚠️ ফিড কম: <i>স্টার্টার</i> — ১০০ কেজি',
      '⚠️ ওষুধ/ভ্যাকসিন কম: ভিটামিন & C — ৪.৫ মি.লি.',
    ]);
    assert.equal(await dash.running.locator('.empty').innerText(), 'কোন তথ্য নেই');
    assert.equal(await dash.statColor('আনুমানিক ফলাফল'), 'var(--green)');
    assert.equal((await dash.stats())[2][2], '1টি Low Stock');
  });
});
