// Export benchmark: on a generated farm, how long each list's CSV button holds the window (reading the list,
// writing the text and handing it to the download), and the workbook of the whole farm: its time from the
// press to the download, the longest task the window ran meanwhile, the progress the button showed, and the
// file's size.
//
// Run through bench/exports.sh, which generates the farm and starts this inside tools/in-private-net:
//   node bench/exports.mjs FARM.json
// Environment: KAVREL_HOST (the host binary, read by the test harness), BENCH_RUNS (workbooks made, default 3).
import { readFile, stat } from 'node:fs/promises';
import { loadavg } from 'node:os';
import { Host, ORIGIN, enterApp, launchBrowser, registerAndSignIn, waitForShell } from '../tests/browser/harness.mjs';
import { ownerHeaders } from '../tests/integration/support.mjs';

const RUNS = Math.max(1, Number(process.env.BENCH_RUNS) || 3);
const CSV_PAGES = [
  'sheds',
  'batches',
  'chicks',
  'feed',
  'medicine',
  'daily',
  'eggs',
  'customers',
  'suppliers',
  'payments',
  'expenses',
];
const ms = (v) => v.toFixed(0);

// From the first script on: every task of the window over 50 ms, and every text the workbook button shows.
function watchTasks() {
  window.__long = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.__long.push(e.duration);
  }).observe({ type: 'longtask', buffered: true });
  window.__labels = [];
  new MutationObserver(() => {
    const text = document.getElementById('exportWorkbook')?.textContent;
    if (text && window.__labels.at(-1) !== text) window.__labels.push(text);
  }).observe(document, { childList: true, subtree: true, characterData: true });
}

// Clicks `button` and times the click; resolves with that time and the download. Headless Chromium under
// Playwright reports no download for the eleventh a window starts (seen on a bare page as well), so a click
// that brings none within 10 s is made again.
async function timedDownload(page, button) {
  for (let attempt = 1; ; attempt++) {
    const started = page.waitForEvent('download', { timeout: 10000 });
    const took = await page.evaluate((b) => {
      const start = performance.now();
      document.getElementById(b).click();
      return performance.now() - start;
    }, button);
    try {
      return { took, d: await started };
    } catch (e) {
      if (attempt === 3 || e.name !== 'TimeoutError') throw e;
    }
  }
}

async function main() {
  const [farmPath] = process.argv.slice(2);
  if (!farmPath) throw new Error('usage: node bench/exports.mjs FARM.json');
  const bytes = await readFile(farmPath);
  const doc = JSON.parse(bytes);
  const host = await Host.create();
  const browser = await launchBrowser();
  try {
    const res = await fetch(`${ORIGIN}/api/state`, {
      method: 'POST',
      headers: ownerHeaders(),
      body: bytes,
    });
    if (!res.ok) throw new Error(`the host refused the farm: ${res.status}`);
    const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 780 } });
    await context.addInitScript(watchTasks);
    const page = await context.newPage();
    await enterApp(page);
    await waitForShell(page);
    await registerAndSignIn(page);
    const mib = (bytes.length / 1048576).toFixed(1);
    console.log(`farm ${farmPath}: ${mib} MiB; load average ${loadavg()[0].toFixed(1)}`);

    console.log('\nCSV: the button\'s click (the window held), rows, bytes');
    for (const id of CSV_PAGES) {
      await page.evaluate((p) => document.querySelector(`#sidebar .navbtn[data-page="${p}"]`).click(), id);
      const buttons = await page.$$eval('#pageActions button[id^="export"]', (b) => b.map((x) => x.id));
      for (const button of buttons) {
        const { took, d } = await timedDownload(page, button);
        const size = (await stat(await d.path())).size;
        const text = await readFile(await d.path(), 'utf8');
        const rows = String(text.split('\n').length - 1).padStart(6);
        console.log(`  ${button.padEnd(24)} ${ms(took).padStart(5)} ms  ${rows} rows  ${(size / 1024).toFixed(0)} KiB`);
      }
    }

    await page.evaluate(() => document.querySelector('#sidebar .navbtn[data-page="reports"]').click());
    const records = Object.values(doc).filter(Array.isArray).reduce((n, l) => n + l.length, 0);
    console.log(`\nworkbook: ${records} records in 16 lists`);
    for (let i = 0; i < RUNS; i++) {
      await page.evaluate(() => {
        window.__long.length = 0;
        window.__labels.length = 0;
      });
      const started = page.waitForEvent('download', { timeout: 300_000 });
      const t0 = Date.now();
      await page.click('#exportWorkbook');
      const d = await started;
      const took = Date.now() - t0;
      const size = (await stat(await d.path())).size;
      const { long, labels } = await page.evaluate(() => ({ long: [...window.__long], labels: [...window.__labels] }));
      const longest = long.length ? Math.max(...long) : 0;
      console.log(
        `  run ${i + 1}: ${ms(took)} ms to the download, ${(size / 1048576).toFixed(1)} MiB; tasks over 50 ms: ` +
          `${long.length}, longest ${ms(longest)} ms; button showed ${labels.length} texts ` +
          `(${labels.slice(0, 3).join(' | ')} … ${labels.at(-2) ?? ''})`,
      );
      await page.locator('#exportWorkbook', { hasText: /^Excel$/ }).waitFor();
    }
  } finally {
    await browser.close();
    await host.stop();
  }
}

await main();
