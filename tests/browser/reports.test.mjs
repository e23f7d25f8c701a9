// The reports page against the real host: the demo farm's figures, a stored farm with markup in its texts
// and the edge cases of the batch table, and the printout. The browser's clock is fixed, so ages are known.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { seed } from '../../client/logic/demo.js';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { ReportsPage } from './pages/reports.mjs';
import { storeAndReload } from './pages/records.mjs';

const NOW = new Date('2026-09-24T10:00:00Z');
const XSS = '<img src=x onerror=window.__xss=1>';

/** Share of the screenshot's pixels that are dark (every channel below 100), decoded by the browser. */
function darkShare(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = `data:image/png;base64,${b64}`;
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const ctx = canvas.getContext('2d');
    ctx.drawImage(img, 0, 0);
    const { data } = ctx.getImageData(0, 0, canvas.width, canvas.height);
    let dark = 0;
    for (let i = 0; i < data.length; i += 4) if (Math.max(data[i], data[i + 1], data[i + 2]) < 100) dark += 1;
    return dark / (data.length / 4);
  }, png.toString('base64'));
}

describe('reports page', () => {
  let host, browser, page, reports;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    page = await openSignedIn(browser, { now: NOW });
    reports = new ReportsPage(page);
    await reports.open();
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('the demo farm: totals, net result, every batch, dues and stock', async () => {
    assert.deepEqual(await reports.stats(), [
      ['বিক্রয়', '৳ ১২,০০০', 'সকল বিক্রয়'],
      ['বাচ্চা খরচ', '৳ ১,৪৬,০০০', 'হ্যাচারি'],
      ['ফিড খরচ', '৳ ১,০২,৭০০', 'খাদ্য'],
      ['ওষুধ খরচ', '৳ ২,৬৫০', 'ওষুধ/ভ্যাকসিন'],
      ['অন্যান্য খরচ', '৳ ২,৬৫০', 'দৈনিক খরচ'],
      ['নিট ফলাফল', '৳ -২,৪২,০০০', 'বিক্রয় - সব খরচ'],
      ['ডিম স্টক', '৮২১ টি', 'উৎপাদন - বিক্রয়'],
    ]);
    assert.equal(await reports.statColor('নিট ফলাফল'), 'var(--red)');
    assert.deepEqual(await reports.batchHeaders.allTextContents(), [
      'ব্যাচ', 'ধরন', 'বয়স', 'শুরু পাখি', 'বর্তমান', 'মৃত্যু', 'মৃত্যু হার', 'ফিড ব্যবহার', 'ডিম', 'বিক্রয়',
    ]);
    assert.deepEqual(await reports.rows(), [
      ['BR-2609-A', 'ব্রয়লার', '23 দিন', '১,০০০ পাখি', '৯৭৩ পাখি', '৬', '0.60%', '৬২০ কেজি', '০ টি', '৳ ৮,৪০০'],
      ['LY-2607-A', 'লেয়ার', '76 দিন', '৮০০ পাখি', '৭৯৯ পাখি', '১', '0.13%', '৭১০ কেজি', '১,১২১ টি', '৳ ৩,৬০০'],
    ]);
    assert.deepEqual(await reports.lines(reports.dues), [
      ['ক্রেতাদের বাকি', '৳ ৪০০'],
      ['সাপ্লায়ার বাকি', '৳ ৪৮,৭০০'],
    ]);
    assert.deepEqual(await reports.lines(reports.stock), [
      ['ফিড', '১,৮২০ কেজি'],
      ['ডিম', '৮২১ টি'],
      ['বর্তমান পাখি', '১,৭৭২ পাখি'],
    ]);
  });

  test('a stored farm: markup shows as text, and finished, future and bird-less batches and unlinked sales', async () => {
    const doc = seed();
    doc.settings.businessName = XSS;
    Object.assign(doc, {
      chickPurchases: [],
      feedPurchases: [],
      medicinePurchases: [],
      feeds: [],
      feedUsage: [],
      expenses: [],
      payments: [],
      customers: [],
      suppliers: [],
      batches: [
        { id: 'B-x', batchNo: XSS, type: '<b>কক</b>', startDate: '2026-10-05', initialBirds: 0, status: 'চলমান' },
        { id: 'B-d', batchNo: 'DONE-1', type: 'সোনালী', startDate: '2026-08-25', initialBirds: 300, status: 'শেষ' },
      ],
      daily: [
        { id: 'D-x', date: '2026-09-24', batchId: 'B-x', mortality: 2, cull: 0 },
        { id: 'D-d', date: '2026-09-20', batchId: 'B-d', mortality: 6, cull: 4 },
      ],
      eggs: [{ id: 'E-d', date: '2026-09-20', batchId: 'B-d', saleable: 50 }],
      sales: [
        { id: 'S-d', category: 'মুরগীর মাংস', batchId: 'B-d', quantity: 10, total: 1500, paid: 1500 },
        { id: 'S-n', category: 'বর্জ্য/লিটার', batchId: '', quantity: 1, total: 1000, paid: 1000 },
      ],
    });
    await storeAndReload(page, doc);
    await reports.open();
    await reports.batchRows.first().waitFor();
    assert.deepEqual(await reports.rows(), [
      [XSS, '<b>কক</b>', '0 দিন', '০ পাখি', '০ পাখি', '২', '0.00%', '০ কেজি', '০ টি', '৳ ০'],
      ['DONE-1', 'সোনালী', '30 দিন', '৩০০ পাখি', '২৯০ পাখি', '৬', '2.00%', '০ কেজি', '৫০ টি', '৳ ১,৫০০'],
    ]);
    const stats = await reports.stats();
    assert.deepEqual(stats[0], ['বিক্রয়', '৳ ২,৫০০', 'সকল বিক্রয়']);
    assert.deepEqual(stats[5], ['নিট ফলাফল', '৳ ২,৫০০', 'বিক্রয় - সব খরচ']);
    assert.equal(await reports.statColor('নিট ফলাফল'), 'var(--green)');
    assert.deepEqual(await reports.lines(reports.stock), [
      ['ফিড', '০ কেজি'],
      ['ডিম', '৫০ টি'],
      ['বর্তমান পাখি', '২৯০ পাখি'], // the finished batch's birds count here
    ]);
    assert.deepEqual(await reports.lines(reports.dues), [
      ['ক্রেতাদের বাকি', '৳ ০'],
      ['সাপ্লায়ার বাকি', '৳ ০'],
    ]);
    assert.equal(await page.locator('#brandName').textContent(), XSS);
    assert.equal(await page.locator('#content img').count(), 0);
    assert.equal(await page.evaluate(() => window.__xss), undefined);
  });

  test('the print button prints, and the printout holds the content alone, black on white', async () => {
    await page.evaluate(() => {
      window.__printed = 0;
      window.print = () => {
        window.__printed += 1;
      };
    });
    await reports.printButton.click();
    assert.equal(await page.evaluate(() => window.__printed), 1);

    await page.emulateMedia({ media: 'print' });
    try {
      for (const region of ['#authGate', '.titlebar', '.brandbar', '#sidebar', '.pagehead', '.rightpanel', '.footer']) {
        assert.equal(await page.locator(region).isVisible(), false, region);
      }
      assert.equal(await page.locator('#reportBatches').isVisible(), true);
      const looks = await page.$$eval('#content .card, #content .tablewrap', (els) =>
        els.map((el) => {
          const s = getComputedStyle(el);
          return [s.backgroundColor, s.color, s.breakInside, Boolean(el.closest('#reportBatches'))];
        }),
      );
      assert.equal(looks.length, 11); // seven stat cards, the batch card and its table, dues and stock
      // A card keeps to one page; the batch table, which may be longer than a page, breaks between its rows.
      for (const [background, color, breakInside, batchTable] of looks) {
        assert.deepEqual([background, color, breakInside], ['rgb(255, 255, 255)', 'rgb(0, 0, 0)', batchTable ? 'auto' : 'avoid']);
      }
      assert.equal(await page.locator('#reportBatches tbody tr').first().evaluate((el) => getComputedStyle(el).breakInside), 'avoid');
      // The coloured figure of a stat card prints black too.
      assert.equal(await page.locator('#content .stat .value').first().evaluate((el) => getComputedStyle(el).color), 'rgb(0, 0, 0)');
      const shot = await page.screenshot({ fullPage: true });
      assert.ok((await darkShare(page, shot)) < 0.05, 'the printout is black text on white, not the dark theme');
    } finally {
      await page.emulateMedia({ media: 'screen' });
    }
  });
});
