// The window's layout at the app window's size, at the two narrower width ranges and in print. Each
// case also leaves a screenshot in test-results/screenshots/ for a person to look at.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { Host, launchBrowser, openApp, registerAndSignIn } from './harness.mjs';

const SHOTS = fileURLToPath(new URL('../../test-results/screenshots/', import.meta.url));

// What a person sees of the shell's regions: each one's box, or null when it is not displayed.
async function regions(page) {
  return page.evaluate(() => {
    const box = (sel) => {
      const el = document.querySelector(sel);
      if (!el || getComputedStyle(el).display === 'none') return null;
      const r = el.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    };
    const nav = [...document.querySelectorAll('#sidebar .navbtn')].map((b) => b.getBoundingClientRect().top);
    return {
      frame: box('.window'),
      sidebar: box('#sidebar'),
      main: box('.main'),
      right: box('.rightpanel'),
      titlebar: box('.titlebar'),
      brandbar: box('.brandbar'),
      footer: box('.footer'),
      pagehead: box('.pagehead'),
      navRows: new Set(nav.map(Math.round)).size,
      navScrolls: document.querySelector('#sidebar').scrollWidth > document.querySelector('#sidebar').clientWidth,
      pageScrolls: document.scrollingElement.scrollHeight > innerHeight,
    };
  });
}

describe('layout', () => {
  let host, browser, page;

  before(async () => {
    await mkdir(SHOTS, { recursive: true });
    host = await Host.create();
    browser = await launchBrowser();
    ({ page } = await openApp(browser));
    await registerAndSignIn(page);
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('the app window shows the 1180 px frame with three columns', async () => {
    await page.setViewportSize({ width: 1280, height: 780 });
    const r = await regions(page);
    assert.equal(Math.round(r.frame.width), 1180);
    assert.ok(r.sidebar && r.main && r.right, 'sidebar, main area and right panel are all shown');
    assert.ok(r.sidebar.x < r.main.x && r.main.x < r.right.x, 'they stand side by side');
    assert.equal(r.navRows, 15, 'one navigation button per row');
    assert.equal(r.pageScrolls, false);
    await page.screenshot({ path: `${SHOTS}dashboard-1280.png` });
  });

  test('at 1000 px the right panel is hidden', async () => {
    await page.setViewportSize({ width: 1000, height: 780 });
    const r = await regions(page);
    assert.equal(r.right, null);
    assert.ok(r.sidebar.x < r.main.x);
    await page.screenshot({ path: `${SHOTS}dashboard-1000.png` });
  });

  test('at 700 px the navigation is one scrolling row and the page scrolls', async () => {
    await page.setViewportSize({ width: 700, height: 900 });
    const r = await regions(page);
    assert.equal(r.navRows, 1);
    assert.ok(r.navScrolls, 'the row scrolls sideways');
    assert.ok(r.sidebar.y < r.main.y, 'the navigation stands above the content');
    assert.ok(r.pageScrolls);
    await page.screenshot({ path: `${SHOTS}dashboard-700.png`, fullPage: true });
  });

  test('print shows the content alone', async () => {
    await page.setViewportSize({ width: 1280, height: 780 });
    await page.emulateMedia({ media: 'print' });
    const r = await regions(page);
    for (const region of ['sidebar', 'right', 'titlebar', 'brandbar', 'footer', 'pagehead']) {
      assert.equal(r[region], null, `${region} is not printed`);
    }
    assert.ok(r.main.width > 1000, 'the content takes the whole width');
    await page.screenshot({ path: `${SHOTS}dashboard-print.png`, fullPage: true });
    await page.emulateMedia({ media: 'screen' });
  });
});
