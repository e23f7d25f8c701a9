// A farm whose every text, in every collection, in the settings and in the account, is markup or script:
// every page, every edit form, the invoice window, the printout and the CSV show it as text, and none of it
// runs. Each payload calls __hit or alert when it runs, and every piece of it carries a marker ⟦nn⟧, so a
// marker seen without the whole payload after it means the browser took the rest for markup.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, launchBrowser, openApp, registerAndSignIn, waitForShell } from './harness.mjs';
import { ShellPage } from './pages/shell.mjs';
import { SalesPage, stubPrint } from './pages/sales.mjs';
import { storeAndReload } from './pages/records.mjs';
import { COLLECTIONS } from '../../client/logic/document.js';
import { seed } from '../../client/logic/demo.js';

const NOW = new Date('2026-09-24T10:00:00Z');

// Each is completed with a marker before it; `n` is the number the payload reports when it runs.
const CORPUS = [
  (n) => `<script>__hit(${n})</script>`,
  (n) => `<img src=x onerror="__hit(${n})">`,
  (n) => `<svg onload=alert(${n})>`,
  (n) => `javascript:alert(${n})`,
  (n) => `"><b onmouseover=__hit(${n}) id=x${n}>b</b>`,
  (n) => `' autofocus onfocus='__hit(${n})`,
  (n) => `</textarea></title><img src=x onerror=__hit(${n})>`,
  (n) => `\${__hit(${n})} {{constructor.constructor('__hit(${n})')()}}`,
  (n) => `\u202Eটেক্সট\u200F ডান-থেকে-বাম \u200E<i onclick=__hit(${n})>`,
  (n) => `<iframe srcdoc="<script>parent.__hit(${n})</script>"></iframe>`,
  (n) => `&lt;b&gt; &amp; &#39; <!-- <script>__hit(${n})</script> -->`,
];

const TAIL = `<u>"'&amp;</u>`;

// Tens of thousands of characters, in every tenth text only, so the pages stay quick to draw.
const LONG = (n) => `${'ক'.repeat(30000)}<img src=x onerror=__hit(${n})>`;

// Stored texts that no page, form or window shows: the supplier's name copied onto a purchase (the purchase
// lists name the item) and the direction code of a payment (its type is shown as a word of the program's own).
const NOT_SHOWN = ['feedPurchases.supplier', 'medicinePurchases.supplier', 'payments.type'];

/** The hostile farm: the demo farm with every text replaced, references kept pointing at their records. */
function hostileFarm() {
  const doc = seed();
  const payloads = [];
  const next = (hidden = false) => {
    const n = payloads.length + 1;
    const marker = `⟦${String(n).padStart(3, '0')}⟧`;
    const make = n % 10 === 0 ? LONG : CORPUS[(n - 1) % CORPUS.length];
    // Every payload ends in markup, quotes and an entity, so any text that skips escaping shows up.
    const text = `${marker}${make(n)}${TAIL}`;
    payloads.push({ marker, text, hidden });
    return text;
  };
  const ids = new Map();
  const hostileId = (id) => {
    if (!ids.has(id)) ids.set(id, `${id}"'><img src=x onerror=__hit(${1000 + ids.size})>`);
    return ids.get(id);
  };
  for (const key of COLLECTIONS) {
    // More rows than a table lays out as an ordinary one, so the measured layout meets the payloads too.
    if (key === 'expenses') {
      const first = doc.expenses[0];
      for (let i = 0; i < 45; i++) doc.expenses.push({ ...first, id: `X-extra-${i}` });
    }
    for (const record of doc[key]) {
      for (const [field, value] of Object.entries(record)) {
        if (typeof value !== 'string') continue;
        if (field === 'id' || field.endsWith('Id')) {
          if (value) record[field] = hostileId(value);
        } else if (!/date|expiry/i.test(field) && field !== 'photo') {
          record[field] = next(NOT_SHOWN.includes(`${key}.${field}`));
        }
      }
    }
  }
  for (const [field, value] of Object.entries(doc.settings)) {
    if (typeof value === 'string' && field !== 'logo') doc.settings[field] = next();
  }
  doc.settings.logo = 'javascript:__hit(999)';
  doc.batches[1].photo = 'data:text/html,<script>__hit(998)</script>';
  return { doc, payloads };
}

/**
 * In the page: every marker in the visible text and in the form controls' values, and whether each is followed
 * by its whole payload. Returns the markers seen and those seen cut short.
 */
function readMarkers(payloads) {
  const values = [...document.querySelectorAll('input, textarea')].map((el) => el.value);
  const chosen = [...document.querySelectorAll('select')].map((el) => el.selectedOptions[0]?.textContent ?? '');
  const text = [document.title, document.body.textContent, ...values, ...chosen].join('\n');
  const seen = [];
  const broken = [];
  for (const { marker, text: whole } of payloads) {
    const markers = text.split(marker).length - 1;
    if (!markers) continue;
    seen.push(marker);
    if (text.split(whole).length - 1 !== markers) broken.push(marker);
  }
  // Elements that only a payload would have made: the program sets no handler attributes and makes no frames.
  const made = [...document.querySelectorAll('*')].filter(
    (el) =>
      el.tagName === 'IFRAME' ||
      [...el.attributes].some((a) => a.name.startsWith('on')) ||
      (el.tagName === 'SCRIPT' && el.textContent.includes('__hit')),
  );
  return { seen, broken, made: made.map((el) => el.outerHTML.slice(0, 80)) };
}

/** A CSV text as rows of fields. */
function parseCSV(text) {
  const rows = [[]];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') (field += '"'), i++;
      else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') rows.at(-1).push(field), (field = '');
    else if (c === '\n') rows.at(-1).push(field), (field = ''), rows.push([]);
    else field += c;
  }
  rows.at(-1).push(field);
  return rows;
}

describe('hostile content', () => {
  let host, browser, context, page, shell, farm;
  const ran = [];

  const watch = (p) => {
    p.on('pageerror', (e) => ran.push(`pageerror ${e.message}`));
    p.on('dialog', (d) => {
      ran.push(`dialog ${d.type()} ${d.message()}`);
      d.dismiss().catch(() => {});
    });
  };

  async function check(p, where) {
    const found = await p.evaluate(readMarkers, farm.payloads);
    assert.deepEqual(found.broken, [], `${where}: payloads cut into markup`);
    assert.deepEqual(found.made, [], `${where}: elements made from payloads`);
    assert.deepEqual(await p.evaluate(() => window.__hits), [], `${where}: payloads that ran`);
    assert.deepEqual(ran, [], where);
    return found.seen;
  }

  before(async () => {
    farm = hostileFarm();
    host = await Host.create();
    browser = await launchBrowser();
    ({ context, page } = await openApp(browser));
    await context.addInitScript(() => {
      window.__hits = [];
      window.__hit = (n) => window.__hits.push(n);
    });
    await context.addInitScript(stubPrint);
    context.on('page', watch);
    watch(page);
    await page.clock.setFixedTime(NOW);
    await storeAndReload(page, farm.doc);
    const name = { marker: '⟦000⟧', text: `⟦000⟧<img src=x onerror=__hit(0)>` };
    farm.payloads.push(name);
    await registerAndSignIn(page, { name: name.text, mobile: '01711223344', password: 'khamar 2026' });
    shell = new ShellPage(page);
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('every page and every edit form shows the texts as text and runs none of them', async () => {
    const seen = new Set(await check(page, 'start'));
    const pages = await page.locator('#sidebar .navbtn').evaluateAll((els) => els.map((el) => el.dataset.page));
    assert.equal(pages.length, 15);
    for (const id of pages) {
      await shell.open(id);
      for (const marker of await check(page, id)) seen.add(marker);
      // Every record's edit form, opened through the row's hostile id (the added copies of one expense aside).
      const edits = page.locator('#content button[data-act="edit"]');
      const recordIds = await edits.evaluateAll((els) => els.map((el) => el.dataset.id));
      for (const [at, recordId] of recordIds.entries()) {
        if (recordId.startsWith('X-extra')) continue;
        assert.match(recordId, /onerror=__hit\(\d+\)>$/, `${id}: the row's id reaches its button whole`);
        await edits.nth(at).click();
        await shell.modal.waitFor();
        for (const marker of await check(page, `${id} form ${at}`)) seen.add(marker);
        await page.locator('#modalCancel').click();
      }
      if (id === 'reports') {
        await page.locator('#printReport').click();
        await page.emulateMedia({ media: 'print' });
        await check(page, 'printout');
        await page.emulateMedia({ media: 'screen' });
      }
    }

    // Every text of the farm is shown somewhere, or the check above proved nothing for it.
    const missing = farm.payloads.filter((p) => !p.hidden && !seen.has(p.marker)).map((p) => p.marker);
    assert.deepEqual(missing, [], 'texts shown nowhere');
    // A script's address as the logo is only a picture's source, which does not run (checked above).
    assert.equal(await page.getAttribute('#brandLogo', 'src'), 'javascript:__hit(999)');
  });

  test('the invoice window and the CSV keep every text of a sale as it is', async () => {
    const sales = new SalesPage(page);
    await sales.open();
    const win = await sales.printRow(sales.rows.first());
    await win.waitForFunction(() => window.__prints.length > 0);
    await win.emulateMedia({ media: 'print' });
    const seen = await check(win, 'invoice');
    const sale = farm.doc.sales[0];
    const s = farm.doc.settings;
    for (const text of [sale.invoice, sale.customer, sale.category, sale.batch, sale.unit, s.businessName, s.tagline, s.address, s.phone, s.invoiceNote]) {
      assert.ok(seen.includes(text.slice(0, 5)), `the invoice shows ${text.slice(0, 5)}`);
    }
    assert.equal(await win.title(), sale.invoice);
    assert.equal(await win.locator('img').getAttribute('src'), 'javascript:__hit(999)');
    await win.close();

    const { bytes } = await sales.exportCSV();
    const rows = parseCSV(bytes.toString('utf8').replace(/^\uFEFF/, ''));
    const asText = (v) => String(v ?? '');
    assert.deepEqual(
      rows.slice(1).map((r) => r.slice(0, 5).concat(r[6])),
      farm.doc.sales.map((x) => [x.invoice, x.date, x.category, x.batch, x.customer, x.unit].map(asText)),
    );
    assert.deepEqual(ran, []);
  });

  test('an edit saved without changes stores the texts exactly as they were, and the farm opens again', async () => {
    await shell.open('customers');
    const before = farm.doc.customers[0];
    await page.locator('#content button[data-act="edit"]').first().click();
    await page.locator('#modalForm [type="submit"]').click();
    await shell.modal.waitFor({ state: 'hidden' });
    assert.deepEqual((await host.readState()).customers[0], before);
    await page.reload();
    await waitForShell(page);
    await check(page, 'reload');
  });
});
