// A 1366 × 768 laptop at 100 % and at 200 % zoom (683 × 384 CSS pixels), with a year's farm: every list fits the
// window whole at 100 %; at 200 % a wide list scrolls sideways within a box that fits the window, so its
// sideways scrollbar and a row's buttons can be reached and seen. The keyboard's focus ring stands out from
// every ground it is drawn on.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, launchBrowser, openApp, registerAndSignIn } from './harness.mjs';
import { storeAndReload } from './pages/records.mjs';
import { generateFarm } from '../../tools/gen-farm/farm.mjs';

const farm = generateFarm({ years: 1, seed: 'window', end: '2026-09-24' });

// The list pages and their tables, each ending in its column of row buttons.
const LISTS = [
  ['sheds', 'shedTable'],
  ['chicks', 'chickTable'],
  ['daily', 'dailyTable'],
  ['eggs', 'eggTable'],
  ['sales', 'saleTable'],
  ['customers', 'customerTable'],
  ['suppliers', 'supplierTable'],
  ['payments', 'paymentTable'],
  ['expenses', 'expenseTable'],
];

async function openList(page, id, table) {
  await page.locator(`#sidebar [data-page="${id}"]`).click();
  await page.locator(`#${table} tbody tr`).first().waitFor();
  // the last slice sets the columns measured over every row
  await page.waitForFunction((t) => !document.getElementById(t).hasAttribute('aria-busy'), table);
}

/** The contrast ratio of two colours given as [r, g, b]. */
function contrast(a, b) {
  const lum = ([r, g, b]) => {
    const f = (v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
    return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
  };
  const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

/**
 * The focused element's ring colour and the grounds it may be drawn on: every colour of every ground painted
 * behind the element (gradients by their stops), each laid over what lies under it. Null without a ring.
 */
function ringAndGrounds() {
  const parse = (text) => {
    const p = text.match(/rgba?\(([^)]+)\)/)[1].split(/[\s,/]+/).filter(Boolean).map(Number);
    return { rgb: p.slice(0, 3), a: p.length > 3 ? p[3] : 1 };
  };
  const over = (top, under) => top.rgb.map((v, i) => v * top.a + under[i] * (1 - top.a));
  const el = document.activeElement;
  const style = getComputedStyle(el);
  if (style.outlineStyle === 'none' || parseFloat(style.outlineWidth) === 0) return null;
  const chain = [];
  for (let e = el.parentElement; e; e = e.parentElement) chain.unshift(e);
  let grounds = [[0, 0, 0]];
  for (const e of chain) {
    const cs = getComputedStyle(e);
    const base = parse(cs.backgroundColor);
    if (base.a === 1) grounds = [base.rgb];
    else if (base.a > 0) grounds = grounds.map((g) => over(base, g));
    const stops = (cs.backgroundImage.match(/rgba?\([^)]+\)/g) ?? []).map(parse).filter((c) => c.a > 0);
    grounds = [...grounds, ...grounds.flatMap((g) => stops.map((c) => over(c, g)))];
    grounds = [...new Map(grounds.map((g) => [g.map(Math.round).join(), g])).values()];
  }
  const ring = parse(style.outlineColor);
  return { who: el.id || el.className || el.tagName, rings: grounds.map((g) => [over(ring, g), g]) };
}

describe('a laptop screen at 100 % and 200 %', () => {
  let host, browser, page;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    ({ page } = await openApp(browser, undefined, { viewport: { width: 1366, height: 768 } }));
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('the focus ring has at least 3:1 against every ground, on the gate, the pages and the dialog', async () => {
    const rings = [];
    const tabThrough = async (count) => {
      for (let i = 0; i < count; i++) {
        await page.keyboard.press('Tab');
        const seen = await page.evaluate(ringAndGrounds);
        if (seen) rings.push(seen);
      }
    };
    await tabThrough(15); // the gate
    await registerAndSignIn(page);
    await storeAndReload(page, farm);
    for (const id of ['dashboard', 'settings', 'daily']) {
      await page.locator(`#sidebar [data-page="${id}"]`).click();
      await page.locator('#content > *').first().waitFor();
      await tabThrough(45);
    }
    await page.locator('#addDaily').focus();
    await page.keyboard.press('Enter');
    await tabThrough(15);
    await page.locator('#modalCancel').click();

    const low = rings.flatMap(({ who, rings: pairs }) =>
      pairs.map(([ring, ground]) => ({ who, ratio: contrast(ring, ground) })).filter((r) => r.ratio < 3),
    );
    assert.deepEqual(low, []);
    assert.ok(new Set(rings.map((r) => r.who)).size > 20, 'rings seen on many kinds of element');
  });

  test('at 100 % every list fits its box whole, with its row buttons', async () => {
    await page.setViewportSize({ width: 1366, height: 768 });
    for (const [id, table] of LISTS) {
      await openList(page, id, table);
      const fit = await page.evaluate((t) => {
        const box = document.getElementById(t).closest('.tablewrap');
        const right = box.getBoundingClientRect().right - box.clientLeft;
        const button = box.querySelector('tbody tr [data-act="delete"]').getBoundingClientRect().right;
        return { overflow: box.scrollWidth - box.clientWidth, buttonInside: button <= right };
      }, table);
      assert.deepEqual(fit, { overflow: 0, buttonInside: true }, id);
    }
  });

  test('at 200 % a wide list scrolls sideways within the window, and its first row\'s delete is reached by Tab', async () => {
    await page.setViewportSize({ width: 683, height: 384 });
    await openList(page, 'daily', 'dailyTable');
    await page.locator('#addDaily').focus();
    for (let i = 0; i < 10; i++) {
      await page.keyboard.press('Tab');
      if (await page.evaluate(() => document.activeElement.dataset.act === 'delete')) break;
    }
    const seen = await page.evaluate(() => {
      const button = document.activeElement;
      const box = document.querySelector('#dailyTable').closest('.tablewrap');
      const head = document.querySelector('.pagehead').getBoundingClientRect().bottom;
      const foot = document.querySelector('.footer').getBoundingClientRect().top;
      const b = button.getBoundingClientRect();
      const view = box.getBoundingClientRect();
      const inside = (r, left, top, right, bottom) => r.left >= left && r.top >= top && r.right <= right && r.bottom <= bottom;
      const hit = document.elementFromPoint(b.x + b.width / 2, b.y + b.height / 2);
      return {
        firstRowDelete: button === document.querySelector('#dailyTable tbody tr [data-act="delete"]'),
        scrollsSideways: box.scrollWidth > box.clientWidth,
        // between the page head and the footer, both of which stay on screen as the page scrolls
        boxFitsWindow:
          view.height <=
          innerHeight - document.querySelector('.pagehead').offsetHeight - document.querySelector('.footer').offsetHeight,
        buttonInWindow: inside(b, 0, head, innerWidth, foot),
        buttonInBox: inside(b, view.left, view.top, view.left + box.clientWidth, view.top + box.clientHeight),
        buttonOnTop: hit === button || button.contains(hit),
      };
    });
    assert.deepEqual(seen, {
      firstRowDelete: true,
      scrollsSideways: true,
      boxFitsWindow: true,
      buttonInWindow: true,
      buttonInBox: true,
      buttonOnTop: true,
    });
    // Scrolled to the end of the page, the box lies whole between the page head and the footer, and with it
    // the sideways scrollbar along its foot.
    const whole = await page.evaluate(() => {
      scrollTo(0, document.scrollingElement.scrollHeight);
      const view = document.querySelector('#dailyTable').closest('.tablewrap').getBoundingClientRect();
      return (
        view.top >= document.querySelector('.pagehead').getBoundingClientRect().bottom &&
        view.bottom <= document.querySelector('.footer').getBoundingClientRect().top
      );
    });
    assert.equal(whole, true);
  });
});
