// The window's layout at the app window's size, at the two narrower width ranges and in print (these
// cases also leave screenshots in test-results/screenshots/ for a person to look at), where each width
// range begins and ends, which overlay lies over which, and how the page spells its fixed texts.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';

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

// How many columns the first grid of each kind on the page shows, and whether the sign-in gate would
// show its picture column or the narrow brand row in its place (asked even while the gate is closed).
async function folding(page) {
  return page.evaluate(() => {
    const columns = (sel) => getComputedStyle(document.querySelector(sel)).gridTemplateColumns.split(' ').length;
    const shown = (sel) => getComputedStyle(document.querySelector(sel)).display !== 'none';
    return {
      g4: columns('#content .grid.g4'),
      g2: columns('#content .grid.g2'),
      gatePicture: shown('#authGate .auth-art'),
      gateBrandRow: shown('#authGate .auth-brand'),
    };
  });
}

// One pixel either side of each boundary between the width ranges.
const RANGE_EDGES = [
  { width: 1041, frame: 1013, right: true, navRows: 15, g4: 4, g2: 2, gatePicture: true, pageScrolls: false },
  { width: 1040, frame: 1012, right: false, navRows: 15, g4: 2, g2: 2, gatePicture: true, pageScrolls: false },
  { width: 721, frame: 693, right: false, navRows: 15, g4: 2, g2: 2, gatePicture: true, pageScrolls: false },
  { width: 720, frame: 720, right: false, navRows: 1, g4: 1, g2: 1, gatePicture: false, pageScrolls: true },
];

describe('layout', () => {
  let host, browser, page;

  before(async () => {
    await mkdir(SHOTS, { recursive: true });
    host = await Host.create();
    browser = await launchBrowser();
    page = await openSignedIn(browser);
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

  test('each width range begins and ends at its boundary', async () => {
    for (const edge of RANGE_EDGES) {
      await page.setViewportSize({ width: edge.width, height: 780 });
      const r = await regions(page);
      const f = await folding(page);
      const seen = {
        width: edge.width,
        frame: Math.round(r.frame.width),
        right: r.right !== null,
        navRows: r.navRows,
        g4: f.g4,
        g2: f.g2,
        gatePicture: f.gatePicture,
        pageScrolls: r.pageScrolls,
      };
      assert.deepEqual(seen, edge);
      assert.equal(f.gateBrandRow, !f.gatePicture, `at ${edge.width} px the gate shows the picture or the brand row`);
    }
    await page.setViewportSize({ width: 1280, height: 780 });
  });

  test('the toast lies over the sign-in gate, the gate over the dialog, the dialog over the page head', async () => {
    await page.setViewportSize({ width: 1280, height: 780 });
    const onTop = await page.evaluate(() => {
      const overlays = ['#authGate', '#modal', '#toast'].map((sel) => document.querySelector(sel));
      const wasHidden = overlays.map((el) => el.classList.contains('hidden'));
      document.querySelector('#toast').textContent = 'বার্তা';
      const topAt = (sel) => {
        const r = document.querySelector(sel).getBoundingClientRect();
        const el = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
        return ['#toast', '#authGate', '#modal', '.pagehead'].find((s) => el?.closest(s)) ?? el?.tagName;
      };
      try {
        for (const el of overlays) el.classList.remove('hidden');
        const overToast = topAt('#toast');
        const overHead = topAt('.pagehead');
        overlays[0].classList.add('hidden');
        const overHeadNoGate = topAt('.pagehead');
        overlays[1].classList.add('hidden');
        const overHeadAlone = topAt('.pagehead');
        return { overToast, overHead, overHeadNoGate, overHeadAlone };
      } finally {
        overlays.forEach((el, i) => el.classList.toggle('hidden', wasHidden[i]));
      }
    });
    assert.deepEqual(onTop, {
      overToast: '#toast',
      overHead: '#authGate',
      overHeadNoGate: '#modal',
      overHeadAlone: '.pagehead',
    });
  });

  test('the page spells য়, ড় and ঢ় as single letters, like the texts it is compared with', async () => {
    // An editor that normalises to NFC splits these into letter + nukta: they look the same but no longer
    // match the program's own texts, a search, or a test's expected text.
    const html = await page.evaluate(() => fetch('/app.html').then((r) => r.text()));
    const split = html.split('\n').filter((line) => /[\u09AF\u09A1\u09A2]\u09BC/u.test(line));
    assert.deepEqual(split, []);
  });
});
