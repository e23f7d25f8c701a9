// Page benchmark: how long each page of the navigation takes to draw on a farm of many years, next to the
// time the same browser needs to lay out that page's finished markup alone; start-up to the drawn dashboard;
// the sales CSV download and an invoice window; and one save through a form, next to the host's own time to
// store the same bytes.
//
// Run through bench/pages.sh, which generates the farms and starts this inside tools/in-private-net:
//   node bench/pages.mjs FARM.json [FARM.json ...]
// Environment: KAVREL_HOST (the host binary, read by the test harness), BENCH_RENDERS (timed renders per page,
// at least 5, default 7), BENCH_WARMUP (untimed rounds before them, default 2), BENCH_PROFILE (a folder: pages
// over their target get a CPU profile written there and their busiest functions printed).
import { readFile, writeFile, mkdir } from 'node:fs/promises';
import { loadavg } from 'node:os';
import path from 'node:path';
import { Host, ORIGIN, launchBrowser, registerAndSignIn, waitForShell } from '../tests/browser/harness.mjs';
import { stubPrint } from '../tests/browser/pages/sales.mjs';

const RENDERS = Math.max(5, Number(process.env.BENCH_RENDERS) || 7);
// The first renders of a page run its code cold and fill the browser's caches (the first two renders of a
// five-year diary took twice as long as the later ones): these rounds are left out of the medians.
const WARMUP = Math.max(0, Number(process.env.BENCH_WARMUP ?? 2) || 0);
const PROFILE_DIR = process.env.BENCH_PROFILE || '';
const SAVES = 5;
const STARTS = 5;
const EXPORTS = 5;
const SAVED_TOAST = 'তথ্য সংরক্ষণ হয়েছে';

// A page meets its target when it draws within 1.5 times its floor plus 5 ms.
const target = (floor) => 1.5 * floor + 5;

const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  const mid = v.length >> 1;
  return v.length % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
};
const ms = (v) => v.toFixed(1);

// Lets the browser paint what the last step drew before the next timed step starts.
const settle = (page) =>
  page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));

// Records, from the first script of every load on, the moment the dashboard's content is in place and laid out.
function watchStartup() {
  const observer = new MutationObserver(() => {
    const content = document.getElementById('content');
    if (!content?.firstElementChild || !document.getElementById('sidebar')?.firstElementChild) return;
    void document.body.offsetHeight;
    window.__dashboardDrawn = performance.now();
    observer.disconnect();
  });
  observer.observe(document, { childList: true, subtree: true });
}

async function postState(bytes) {
  const start = performance.now();
  const res = await fetch(`${ORIGIN}/api/state`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: bytes,
  });
  const reply = await res.text();
  const took = performance.now() - start;
  if (!res.ok || !reply.includes('"ok":true')) throw new Error(`the host refused the document: ${res.status} ${reply}`);
  return took;
}

async function pageIds(page) {
  return page.$$eval('#sidebar .navbtn[data-page]', (buttons) => buttons.map((b) => b.dataset.page));
}

// Opens `id` through its navigation button as the user would, untimed.
async function open(page, id) {
  await page.evaluate((pageId) => document.querySelector(`#sidebar .navbtn[data-page="${pageId}"]`).click(), id);
  await settle(page);
}

// One timed render: the click handler (the whole page change) and the layout it leaves behind, apart.
function timedRender(page, id) {
  return page.evaluate((pageId) => {
    const button = document.querySelector(`#sidebar .navbtn[data-page="${pageId}"]`);
    const start = performance.now();
    button.click();
    const drawn = performance.now();
    void document.body.offsetHeight;
    const end = performance.now();
    return { total: end - start, script: drawn - start, layout: end - drawn };
  }, id);
}

// One timed floor: the page's finished markup, as it stands in #content, assigned to the emptied #content
// and laid out.
function timedFloor(page) {
  return page.evaluate(async () => {
    const content = document.getElementById('content');
    const html = content.innerHTML;
    content.innerHTML = '';
    void document.body.offsetHeight;
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    const start = performance.now();
    content.innerHTML = html;
    const parsed = performance.now();
    void document.body.offsetHeight;
    const end = performance.now();
    return { total: end - start, script: parsed - start, layout: end - parsed, bytes: html.length };
  });
}

// Pages are drawn coming from another page: the dashboard, or for the dashboard itself the page after it.
const originOf = (id, ids) => (id === ids[0] ? ids[1] : ids[0]);

// Renders and floors take turns, so a busy moment of the machine falls on both alike.
async function measurePage(page, id, ids) {
  const renders = [];
  const floors = [];
  for (let i = 0; i < WARMUP + RENDERS; i++) {
    await open(page, originOf(id, ids));
    const render = await timedRender(page, id);
    await settle(page);
    const floor = await timedFloor(page);
    await settle(page);
    if (i < WARMUP) continue;
    renders.push(render);
    floors.push(floor);
  }
  const pick = (list, key) => median(list.map((t) => t[key]));
  const row = {
    id,
    render: pick(renders, 'total'),
    renderScript: pick(renders, 'script'),
    renderLayout: pick(renders, 'layout'),
    floor: pick(floors, 'total'),
    floorParse: pick(floors, 'script'),
    floorLayout: pick(floors, 'layout'),
    markupBytes: floors[0].bytes,
  };
  row.ratio = row.floor > 0 ? row.render / row.floor : Infinity;
  row.meets = row.render <= target(row.floor);
  return row;
}

// A CPU profile of five renders of `id`; prints where the script time went, by function, and writes the profile.
async function profilePage(page, cdp, id, ids, label) {
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 50 });
  await open(page, originOf(id, ids));
  await cdp.send('Profiler.start');
  for (let i = 0; i < 5; i++) {
    await open(page, originOf(id, ids));
    await timedRender(page, id);
  }
  const { profile } = await cdp.send('Profiler.stop');
  await mkdir(PROFILE_DIR, { recursive: true });
  const file = path.join(PROFILE_DIR, `${label}-${id}.cpuprofile`);
  await writeFile(file, JSON.stringify(profile));

  const nodes = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  for (let i = 0; i < profile.samples.length; i++) {
    const node = nodes.get(profile.samples[i]);
    const f = node.callFrame;
    // The benchmark's own evaluated function has neither name nor address: its self time is the layout it forces.
    const name =
      !f.functionName && !f.url
        ? '(layout and style forced by the timed step)'
        : `${f.functionName || '(anonymous)'} ${f.url ? `${path.basename(f.url)}:${f.lineNumber + 1}` : ''}`.trim();
    self.set(name, (self.get(name) ?? 0) + (profile.timeDeltas[i] ?? 0) / 1000);
  }
  const idle = new Set(['(idle)', '(program)', '(garbage collector)']);
  const busy = [...self].filter(([name]) => !idle.has(name)).sort((a, b) => b[1] - a[1]);
  console.log(`  profile of 5 renders of ${id} (${file}): self time by function, ms`);
  for (const [name, t] of busy.slice(0, 12)) console.log(`    ${ms(t).padStart(8)}  ${name}`);
  for (const name of idle) if (self.has(name)) console.log(`    ${ms(self.get(name)).padStart(8)}  ${name}`);
  await cdp.send('Profiler.disable');
}

async function measureStartup(page) {
  const times = [];
  for (let i = 0; i < STARTS; i++) {
    await page.reload();
    await waitForShell(page);
    await page.waitForFunction(() => window.__dashboardDrawn !== undefined);
    times.push(
      await page.evaluate(() => {
        const state = performance.getEntriesByType('resource').find((e) => e.name.endsWith('/api/state'));
        return { drawn: window.__dashboardDrawn, stateLoaded: state ? state.responseEnd : NaN };
      }),
    );
    await settle(page);
  }
  return { drawn: median(times.map((t) => t.drawn)), stateLoaded: median(times.map((t) => t.stateLoaded)) };
}

// Saves through the shed form: from the submit to the toast that says the farm is stored.
async function measureSave(page, host) {
  const saves = [];
  const stores = [];
  for (let i = 0; i < SAVES; i++) {
    await open(page, 'sheds');
    await page.locator('#toast.hidden').waitFor({ state: 'attached', timeout: 10000 });
    await page.locator('#addShed').click();
    await page.locator('#modalForm [name="name"]').fill(`বেঞ্চ শেড ${i + 1}`);
    saves.push(
      await page.evaluate(
        (text) =>
          new Promise((resolve, reject) => {
            const toast = document.getElementById('toast');
            const start = performance.now();
            const observer = new MutationObserver(() => {
              if (toast.classList.contains('hidden') || toast.textContent !== text) return;
              observer.disconnect();
              resolve(performance.now() - start);
            });
            observer.observe(toast, { attributes: true, childList: true, characterData: true, subtree: true });
            const say = () => `the toast says "${toast.textContent}" (${toast.className})`;
            setTimeout(() => reject(new Error(`no "${text}" toast within 60 s: ${say()}`)), 60000);
            document.querySelector('#modalForm [type=submit]').click();
          }),
        SAVED_TOAST,
      ),
    );
    const stored = await host.readStateText();
    stores.push(await postState(stored));
  }
  const bytes = Buffer.byteLength(await host.readStateText());
  return { save: median(saves), store: median(stores), bytes };
}

// The sales page's two other actions on every sale, timed in the page: the CSV download (the click, which builds
// the text and its Blob and starts the download) and the invoice window (the click, which opens and writes it,
// and the layout of its page). Beside them, when the browser's download and new window reached the benchmark.
async function measureSalesActions(page) {
  await open(page, 'sales');
  const csv = [];
  const invoice = [];
  for (let i = 0; i < 1 + EXPORTS; i++) {
    const download = page.waitForEvent('download');
    const start = Date.now();
    const click = await page.evaluate(() => {
      const t = performance.now();
      document.getElementById('exportSales').click();
      return performance.now() - t;
    });
    const d = await download;
    const arrived = Date.now() - start;
    await d.delete();
    if (i) csv.push({ click, arrived });

    const popup = page.context().waitForEvent('page');
    const opened = Date.now();
    const times = await page.evaluate(() => {
      const open = window.open;
      let win = null;
      window.open = (...args) => (win = open.apply(window, args));
      try {
        const t = performance.now();
        document.querySelector('#saleTable [data-act="print"]').click();
        const clicked = performance.now();
        void win?.document.body.offsetHeight;
        return { click: clicked - t, laidOut: performance.now() - t };
      } finally {
        window.open = open;
      }
    });
    const win = await popup;
    await win.locator('table').waitFor();
    const reached = Date.now() - opened;
    await win.close();
    if (i) invoice.push({ ...times, arrived: reached });
  }
  const pick = (list, key) => median(list.map((t) => t[key]));
  return {
    csv: { click: pick(csv, 'click'), arrived: pick(csv, 'arrived') },
    invoice: { click: pick(invoice, 'click'), laidOut: pick(invoice, 'laidOut'), arrived: pick(invoice, 'arrived') },
  };
}

function printTable(label, rows) {
  const head = [
    'page',
    'markup KB',
    'render ms',
    '(script+layout)',
    'floor ms',
    '(parse+layout)',
    'ratio',
    'target ms',
    'meets',
  ];
  const body = rows.map((r) => [
    r.id,
    (r.markupBytes / 1024).toFixed(0),
    ms(r.render),
    `${ms(r.renderScript)}+${ms(r.renderLayout)}`,
    ms(r.floor),
    `${ms(r.floorParse)}+${ms(r.floorLayout)}`,
    r.ratio.toFixed(2),
    ms(target(r.floor)),
    r.meets ? 'yes' : 'NO',
  ]);
  const widths = head.map((h, i) => Math.max(h.length, ...body.map((b) => b[i].length)));
  const line = (cells) => cells.map((c, i) => (i === 0 ? c.padEnd(widths[i]) : c.padStart(widths[i]))).join('  ');
  console.log(
    `\n${label}: render vs floor, medians of ${RENDERS} each after ${WARMUP} untimed rounds; ` +
      'target render <= 1.5 x floor + 5 ms',
  );
  console.log(line(head));
  for (const b of body) console.log(line(b));
}

async function benchFarm(browser, file) {
  const label = path.basename(file, '.json');
  const bytes = await readFile(file);
  const doc = JSON.parse(bytes);
  const counts = Object.entries(doc)
    .filter(([, v]) => Array.isArray(v) && v.length)
    .map(([k, v]) => `${k} ${v.length}`)
    .join(', ');
  console.log(`\n== ${label}: ${(bytes.length / 1e6).toFixed(1)} MB (${counts})`);
  console.log(`machine load (1-minute average) before: ${loadavg()[0].toFixed(2)}`);

  const host = await Host.create();
  let context;
  try {
    await postState(bytes); // the first save makes the data folder
    context = await browser.newContext({ viewport: { width: 1280, height: 780 } });
    await context.addInitScript(watchStartup);
    await context.addInitScript(stubPrint);
    const page = await context.newPage();
    await page.goto(`${ORIGIN}/`);
    await waitForShell(page);
    await registerAndSignIn(page);

    const startup = await measureStartup(page);
    const ids = await pageIds(page);
    if (ids.length < 2) throw new Error(`the navigation holds ${ids.length} pages`);
    const rows = [];
    for (const id of ids) rows.push(await measurePage(page, id, ids));
    printTable(label, rows);
    console.log(`machine load (1-minute average) after the pages: ${loadavg()[0].toFixed(2)}`);
    console.log(
      `start-up to the dashboard drawn: ${ms(startup.drawn)} ms (median of ${STARTS} loads; ` +
        `the farm document fully received at ${ms(startup.stateLoaded)} ms)`,
    );
    const actions = await measureSalesActions(page);
    console.log(
      `sales CSV: ${ms(actions.csv.click)} ms in the click (the download reached the benchmark after ` +
        `${ms(actions.csv.arrived)} ms); invoice window: ${ms(actions.invoice.click)} ms in the click, its page laid ` +
        `out at ${ms(actions.invoice.laidOut)} ms (the window reached the benchmark after ` +
        `${ms(actions.invoice.arrived)} ms); medians of ${EXPORTS} after one untimed`,
    );
    const save = await measureSave(page, host);
    console.log(
      `save through the shed form, submit to toast: ${ms(save.save)} ms; the host storing the same ` +
        `${(save.bytes / 1e6).toFixed(1)} MB (POST from node): ${ms(save.store)} ms (medians of ${SAVES})`,
    );
    if (PROFILE_DIR) {
      const cdp = await context.newCDPSession(page);
      for (const r of rows) if (!r.meets) await profilePage(page, cdp, r.id, ids, label);
    }
    return { label, rows, startup, actions, save };
  } finally {
    await context?.close();
    await host.stop();
  }
}

const files = process.argv.slice(2);
if (!files.length) {
  console.error('usage: node bench/pages.mjs FARM.json [FARM.json ...]');
  process.exit(2);
}
const browser = await launchBrowser();
try {
  const results = [];
  for (const file of files) results.push(await benchFarm(browser, file));
  const missed = results.flatMap((r) => r.rows.filter((row) => !row.meets).map((row) => `${r.label}/${row.id}`));
  console.log(`\npages over target: ${missed.length ? missed.join(', ') : 'none'}`);
} finally {
  await browser.close();
}
