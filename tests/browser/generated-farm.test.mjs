// A farm of tools/gen-farm.mjs, as the benchmarks use them, is taken by the host's check and drawn by the
// window: its figures, its batches and its pictures (which must be pictures a browser decodes).
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { DashboardPage } from './pages/dashboard.mjs';
import { BatchesPage } from './pages/batches.mjs';
import { storeAndReload } from './pages/records.mjs';
import { generateFarm } from '../../tools/gen-farm/farm.mjs';

const farm = generateFarm({ years: 1, seed: 'window', end: '2026-09-24', photos: 2, logo: true });

describe('a generated farm in the window', () => {
  let host, browser, page;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    page = await openSignedIn(browser, { now: new Date('2026-09-24T10:00:00Z') });
    await storeAndReload(page, farm); // the host refuses a body its JSON check does not pass
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('the dashboard counts its sales and the brand bar shows its logo', async () => {
    await page.locator('#content .stat').first().waitFor();
    const stats = await new DashboardPage(page).stats();
    assert.equal(stats.find(([label]) => label === 'মোট বিক্রয়')?.[2], `${farm.sales.length}টি চালান`);
    const logo = page.locator('#brandLogo');
    assert.equal(await logo.getAttribute('src'), farm.settings.logo);
    await page.waitForFunction(() => document.querySelector('#brandLogo').complete);
    assert.equal(await logo.evaluate((img) => img.naturalWidth), 240);
  });

  test('every batch has its card, and the photos decode', async () => {
    const batches = new BatchesPage(page);
    await batches.open();
    await batches.cards.first().waitFor();
    assert.equal(await batches.cards.count(), farm.batches.length);
    const pictured = farm.batches.filter((b) => b.photo);
    assert.equal(pictured.length, 2);
    for (const b of pictured) {
      const img = batches.card(b.batchNo).locator('img.product-thumb');
      assert.equal(await img.getAttribute('src'), b.photo);
      await img.evaluate((el) => el.decode());
      assert.ok([360, 480].includes(await img.evaluate((el) => el.naturalWidth)), b.batchNo);
    }
  });
});
