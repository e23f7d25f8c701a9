// The farm's records out of the program, against the real host: every list page's CSV buttons download their
// lists under the page table's own headers, the reports page's Excel button downloads a workbook that
// LibreOffice reads back cell by cell (the demo farm and a farm of tricky and hostile values), and the printed
// report carries the farm's name and the date while the screen does not.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { normalize } from '../../client/logic/document.js';
import { seed } from '../../client/logic/demo.js';
import { farmFigures } from '../../client/logic/derived.js';
import { reportFigures } from '../../client/logic/reports.js';
import { SUMMARY_SHEET, listCSV, listHeader, listValues } from '../../client/logic/exports.js';
import { BATCH_PERFORMANCE, LISTS, sheetName } from '../../client/logic/lists.js';
import { tricky } from '../client/tricky-farm.js';
import { Host, ORIGIN, launchBrowser, openSignedIn, registerAndSignIn, waitForShell } from './harness.mjs';
import { storeAndReload } from './pages/records.mjs';

const run = promisify(execFile);
const NOW = new Date('2026-09-24T10:00:00Z');
const DAY = '2026-09-24';
const FARM = { businessName: 'Tricky Farm <b>"A"</b>', address: 'Sreemangal, Moulvibazar', phone: '01711-000999' };

// Each list page: its table (none on the card pages) and the lists it offers, by CSV button.
const PAGES = [
  ['sheds', 'shedTable', ['exportSheds']],
  ['batches', null, ['exportBatches']],
  ['chicks', 'chickTable', ['exportChicks']],
  ['feed', null, ['exportFeedItems', 'exportFeedPurchases', 'exportFeedUsage']],
  ['medicine', null, ['exportMedicineItems', 'exportMedicinePurchases', 'exportTreatments']],
  ['daily', 'dailyTable', ['exportDaily']],
  ['eggs', 'eggTable', ['exportEggs']],
  ['customers', 'customerTable', ['exportCustomers']],
  ['suppliers', 'supplierTable', ['exportSuppliers']],
  ['payments', 'paymentTable', ['exportPayments']],
  ['expenses', 'expenseTable', ['exportExpenses']],
];

/** Parses CSV text (quoted fields, doubled quotes, line breaks inside quotes) into rows of fields. */
function parseCSV(text) {
  const rows = [];
  let row = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') (field += '"'), (i += 1);
      else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') row.push(field), (field = '');
    else if (c === '\n') row.push(field), rows.push(row), (row = []), (field = '');
    else if (c !== '\r' || text[i + 1] !== '\n') field += c;
  }
  if (field !== '' || row.length) row.push(field), rows.push(row);
  return rows;
}

/** Runs LibreOffice without a window, with its profile in the test's folder. */
const soffice = (dir, ...args) =>
  run('soffice', [`-env:UserInstallation=file://${dir}/profile`, '--headless', ...args], { timeout: 300_000 });

/** Every sheet of the workbook as LibreOffice reads it, by sheet name, each as rows of cell texts. */
async function sheetsOf(dir, file) {
  const out = path.join(dir, 'sheets');
  // Every sheet to a CSV file of its own, the cells' values rather than their formatting, UTF-8.
  const filter = 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1';
  await soffice(dir, '--convert-to', filter, '--outdir', out, file);
  const base = path.basename(file, '.xlsx');
  const sheets = {};
  for (const name of await readdir(out)) {
    if (!name.startsWith(`${base}-`)) continue;
    sheets[name.slice(base.length + 1, -'.csv'.length)] = parseCSV(await readFile(path.join(out, name), 'utf8'));
  }
  await rm(out, { recursive: true, force: true });
  return sheets;
}

/** Asserts that a sheet holds the list's header and records, cell by cell. */
function assertSheet(rows, list, doc, fig) {
  const expected = [listHeader(list), ...listValues(list, doc, fig, DAY)];
  const width = expected[0].length;
  const got = rows.filter((r) => r.some((c) => c !== '')).map((r) => [...r, ...Array(width).fill('')].slice(0, width));
  assert.equal(got.length, expected.length, `${sheetName(list)}: rows`);
  expected.forEach((values, i) =>
    values.forEach((v, j) => {
      const cell = got[i][j];
      const where = `${sheetName(list)} row ${i + 1} column ${j + 1}`;
      const near = typeof v === 'number' && Math.abs(Number(cell) - v) <= 1e-9 * Math.max(1, Math.abs(v));
      if (typeof v === 'number') assert.ok(near, `${where}: ${cell} ≠ ${v}`);
      // A spreadsheet keeps a line break inside a cell as a line feed alone.
      else assert.equal(cell, String(v ?? '').replace(/\r\n?/g, '\n'), where);
    }),
  );
}

describe('exports', () => {
  let host, browser, page, dir;
  const doc = normalize(tricky(FARM));

  before(async () => {
    dir = await mkdtemp(path.join(tmpdir(), 'kavrel-exports-'));
    host = await Host.create();
    browser = await launchBrowser();
    page = await openSignedIn(browser, { now: NOW });
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
    if (dir) await rm(dir, { recursive: true, force: true });
  });

  const openPage = (id) => page.locator(`#sidebar .navbtn[data-page="${id}"]`).click();

  // Headless Chromium under Playwright reports no download for the eleventh a window starts, whatever the page
  // (a bare page with one download button shows it too); here that falls on the eggs list. The test clicks again.
  async function download(button) {
    for (let attempt = 1; ; attempt++) {
      const started = page.waitForEvent('download', { timeout: 10000 });
      await page.locator(`#${button}`).click();
      try {
        const d = await started;
        return { name: d.suggestedFilename(), file: await d.path() };
      } catch (e) {
        if (attempt === 3 || e.name !== 'TimeoutError') throw e;
      }
    }
  }

  /** Downloads the reports page's workbook into the test's folder. */
  async function workbook(name) {
    await openPage('reports');
    const got = await download('exportWorkbook');
    assert.equal(got.name, `poultry-farm-${DAY}.xlsx`);
    const file = path.join(dir, `${name}.xlsx`);
    await writeFile(file, await readFile(got.file));
    // The button is itself again once the file is handed over.
    await page.locator('#exportWorkbook', { hasText: /^Excel$/ }).waitFor();
    return file;
  }

  test('the demo farm\'s workbook reads back in LibreOffice: a summary, then every list on its own sheet', async () => {
    const demo = seed();
    const fig = farmFigures(demo);
    const sheets = await sheetsOf(dir, await workbook('demo'));
    assert.deepEqual(Object.keys(sheets).sort(), [SUMMARY_SHEET, ...LISTS.map(sheetName)].sort());
    for (const list of LISTS) assertSheet(sheets[sheetName(list)], list, demo, fig);
    const summary = new Map(sheets[SUMMARY_SHEET].map(([label, value]) => [label, value]));
    assert.equal(summary.get('খামার'), demo.settings.businessName);
    assert.equal(summary.get('তারিখ'), DAY);
    assert.equal(Number(summary.get('নিট ফলাফল')), reportFigures(demo, fig).net);
    // The batch table under the report's figures has the reports page's headers.
    const shown = await page.locator('#batchTable thead th').allInnerTexts();
    const at = sheets[SUMMARY_SHEET].findIndex((row) => row[0] === BATCH_PERFORMANCE.title);
    assert.deepEqual(sheets[SUMMARY_SHEET][at + 1].slice(0, shown.length), shown);
  });

  test('every list page\'s CSV buttons download their lists, under the page table\'s headers', async () => {
    await storeAndReload(page, doc);
    const fig = farmFigures(doc);
    for (const [pageId, table, buttons] of PAGES) {
      await openPage(pageId);
      for (const button of buttons) {
        const list = LISTS.find((l) => l.button === button);
        const { name, file } = await download(button);
        assert.equal(name, `poultry-farm-${list.file}.csv`);
        assert.equal(await readFile(file, 'utf8'), listCSV(doc, list.key, fig, DAY), button);
        assert.equal(await page.locator(`#${button}`).innerText(), list.buttonLabel);
      }
      if (!table) continue;
      const shown = (await page.locator(`#${table} thead th`).allInnerTexts()).slice(0, -1);
      const [list] = buttons.map((b) => LISTS.find((l) => l.button === b));
      assert.deepEqual([...shown, 'আইডি'], listHeader(list), `${pageId}: the CSV's headers are the table's`);
    }
    assert.equal(await page.evaluate(() => window.__xss), undefined);
  });

  test('a workbook of tricky and hostile values holds them as text, numbers as numbers, dates as dates', async () => {
    const fig = farmFigures(doc);
    const file = await workbook('tricky');
    const sheets = await sheetsOf(dir, file);
    for (const list of LISTS) assertSheet(sheets[sheetName(list)], list, doc, fig);
    assert.equal(sheets[SUMMARY_SHEET][0][1], FARM.businessName);

    // The kinds of cell, as LibreOffice sees them in its own format.
    await soffice(dir, '--convert-to', 'fods', '--outdir', dir, file);
    const xml = await readFile(file.replace(/\.xlsx$/, '.fods'), 'utf8');
    assert.match(xml, /office:value-type="date" office:date-value="2026-09-23"/, 'a daily record\'s date is a date');
    assert.match(xml, /office:value-type="float" office:value="0.3/, 'a sum of 0.1 × 3 is a number');
    for (const text of ['=1+1', '=HYPERLINK(&quot;x&quot;)', '&lt;img src=x onerror=window.__xss=1&gt;']) {
      assert.ok(xml.includes(`<text:p>${text}</text:p>`), `${text} is a text cell`);
    }
    assert.doesNotMatch(xml, /table:formula/, 'no cell is a formula');
    const order = [...xml.matchAll(/<table:table table:name="([^"]+)"/g)].map((m) => m[1]);
    assert.deepEqual(order, [SUMMARY_SHEET, ...LISTS.map(sheetName)], 'the summary first, then the menu\'s order');
    assert.match(xml, /fo:font-weight="bold"/, 'the headers are bold');
  });

  test('web mode offers the same downloads, the worker coming from the page\'s own origin', async () => {
    // The page from another loopback origin, its files fetched from the host: the farm lives in IndexedDB.
    const web = 'http://127.0.0.2:17900';
    const context = await browser.newContext({ acceptDownloads: true });
    await context.route(`${web}/**`, async (route) => {
      const { pathname } = new URL(route.request().url());
      if (pathname.startsWith('/api/')) return route.fulfill({ status: 404 });
      return route.fulfill({ response: await route.fetch({ url: ORIGIN + pathname }) });
    });
    const other = await context.newPage();
    await other.goto(`${web}/`);
    await waitForShell(other);
    await registerAndSignIn(other);
    const get = async (pageId, button) => {
      await other.locator(`#sidebar .navbtn[data-page="${pageId}"]`).click();
      const started = other.waitForEvent('download');
      await other.locator(`#${button}`).click();
      return (await started).suggestedFilename();
    };
    assert.equal(await get('sheds', 'exportSheds'), 'poultry-farm-sheds.csv');
    assert.match(await get('reports', 'exportWorkbook'), /^poultry-farm-\d{4}-\d{2}-\d{2}\.xlsx$/);
    await context.close();
  });

  test('a workbook whose maker fails says so, hands it no more of the farm and leaves the button as it was', async () => {
    await openPage('reports');
    const errors = [];
    const onError = (e) => errors.push(e.message);
    page.on('pageerror', onError);
    // A maker that fails once it has been started, and counts the parts handed to it; every part takes a turn
    // of its own, so the failure comes while parts are still being handed over.
    await page.evaluate(() => {
      window.__realWorker = window.Worker;
      window.__parts = 0;
      window.Worker = class {
        constructor() {
          setTimeout(() => this.onerror?.(new ErrorEvent('error', { message: 'broken maker' })), 0);
        }
        postMessage() {
          window.__parts++;
        }
        terminate() {}
      };
      const now = performance.now.bind(performance);
      let late = 0;
      performance.now = () => now() + (late += 20);
    });
    try {
      await page.locator('#exportWorkbook').click();
      await page.locator('#toast', { hasText: 'Excel ফাইল তৈরি করা যায়নি' }).waitFor();
      await page.locator('#exportWorkbook', { hasText: /^Excel$/ }).waitFor();
      assert.ok((await page.evaluate(() => window.__parts)) <= 2, 'the handing over stopped at the failure');
      assert.deepEqual(errors, [], 'no failure left unhandled');
    } finally {
      page.off('pageerror', onError);
      await page.evaluate(() => {
        window.Worker = window.__realWorker;
        delete performance.now;
      });
    }
  });

  test('the printed report says whose farm and when; the screen does not', async () => {
    await openPage('reports');
    await page.locator('#reportBatches').waitFor();
    assert.equal(await page.locator('#reportPrintHead').isVisible(), false);
    const pdf = path.join(dir, 'report.pdf');
    await page.pdf({ path: pdf, format: 'A4' });
    const { stdout } = await run('pdftotext', ['-layout', pdf, '-']);
    for (const text of [FARM.businessName, FARM.address, FARM.phone, '২৪', '২০২৬']) {
      assert.ok(stdout.includes(text), `the printout shows ${text}`);
    }
    assert.match(stdout, /1 \/ \d/, 'a page number in the footer');
  });
});
