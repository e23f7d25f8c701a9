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
import { Host, ORIGIN, enterApp, launchBrowser, registerAndSignIn, waitForShell } from '../tests/browser/harness.mjs';
import { ownerHeaders } from '../tests/integration/support.mjs';
import { stubPrint } from '../tests/browser/pages/sales.mjs';
import { openBareWindow, waitInWindow } from './bare-window.mjs';

const RENDERS = Math.max(5, Number(process.env.BENCH_RENDERS) || 7);
// The first renders of a page run its code cold and fill the browser's caches (the first two renders of a
// five-year diary took twice as long as the later ones): these rounds are left out of the medians.
const WARMUP = Math.max(0, Number(process.env.BENCH_WARMUP ?? 2) || 0);
const PROFILE_DIR = process.env.BENCH_PROFILE || '';
const SAVES = 5;
// The pause before a timed submit or delete, as a farmer's hand makes between typing and clicking. Without it the
// submit came while the browser was still busy showing the dialog and the typed text: a new sale on the 1-year
// farm measured 47–66 ms right after the typing and 31–32 ms after this pause. Waiting until the page's main
// thread was idle did not help, so that work is the browser's own, off the page's thread.
const HAND_PAUSE = 250;
// The farm whose memory is measured after its saves (by file name).
const HEAP_FARM = /(^|-)20y$/;
const STARTS = 5;
// Loads left out before them: a browser just started (the bare window's) is still busy with its new profile.
const STARTUP_WARMUP = 2;
const EXPORTS = 5;
const SAVED_TOAST = 'তথ্য সংরক্ষণ হয়েছে';
const DELETED_TOAST = 'মুছে ফেলা হয়েছে';
const HEAP_SAVES = 20;

// A page's whole list is drawn within 1.5 times its floor plus 5 ms.
const target = (floor) => 1.5 * floor + 5;
// A page change on an older farm: within 1.5 times the same page's on the smallest farm, plus 5 ms.
const changeTarget = (small) => 1.5 * small + 5;
const LONG_TASK = 50;
// A save, submit to toast: within 1.5 times the host's own save of the same bytes, plus a frame.
const saveTarget = (store) => 1.5 * store + 16;
// Start-up: the dashboard drawn within 1.5 times the document's fetch and parse, plus 100 ms.
const startTarget = (load) => 1.5 * load + 100;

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
    headers: ownerHeaders(),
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

// Opens `id` through its navigation button as the user would, untimed, and lets a long list finish.
async function open(page, id) {
  await page.evaluate((pageId) => document.querySelector(`#sidebar .navbtn[data-page="${pageId}"]`).click(), id);
  await listComplete(page);
}

// One timed render: the click handler (the whole page change) and the layout it leaves behind, apart; then,
// for a long list drawn in slices, until its last slice is in and laid out, with the longest task meanwhile.
function timedRender(page, id) {
  return page.evaluate(async (pageId) => {
    const button = document.querySelector(`#sidebar .navbtn[data-page="${pageId}"]`);
    const tasks = [];
    const observer = new PerformanceObserver((list) => tasks.push(...list.getEntries()));
    observer.observe({ type: 'longtask' });
    const start = performance.now();
    button.click();
    const drawn = performance.now();
    void document.body.offsetHeight;
    const end = performance.now();
    // A long list drawn in slices is busy (aria-busy) until its last slice is in; the event says when.
    const sliced = document.querySelector('#content [aria-busy="true"]') !== null;
    const complete = !sliced
      ? end
      : await new Promise((resolve) =>
          document.addEventListener(
            'listsdrawn',
            () => {
              void document.body.offsetHeight;
              resolve(performance.now());
            },
            { once: true },
          ),
        );
    // A long task is reported once it ends: the last slice's, after the task that resolved the wait.
    await new Promise((resolve) => setTimeout(resolve, 0));
    tasks.push(...observer.takeRecords());
    observer.disconnect();
    const longest = Math.max(0, ...tasks.filter((t) => t.startTime >= end).map((t) => t.duration));
    return { total: end - start, script: drawn - start, layout: end - drawn, whole: complete - start, longest, sliced };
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
    whole: pick(renders, 'whole'),
    // Only a list drawn in slices has a rest to wait for; other pages are whole with their first screen.
    sliced: renders.filter((r) => r.sliced).length * 2 > renders.length,
    longest: Math.max(...renders.map((r) => r.longest)),
    markupBytes: floors[0].bytes,
  };
  row.ratio = row.floor > 0 ? row.whole / row.floor : Infinity;
  // The whole list within 1.5 times the browser's own time for its finished markup, and no task over 50 ms
  // while the rest of it is drawn.
  row.meets = !row.sliced || (row.whole <= target(row.floor) && row.longest <= LONG_TASK);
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

// The moment the dashboard was drawn in the window's last load, and when its farm document was fully received.
const STARTUP_FIGURES = `(() => {
  const state = performance.getEntriesByType('resource').find((e) => e.name.endsWith('/api/state'));
  return { drawn: window.__dashboardDrawn, stateLoaded: state ? state.responseEnd : NaN };
})()`;

// The floor of start-up: the same window fetching the document and parsing it, nothing more.
const FETCH_AND_PARSE = `(async () => {
  const start = performance.now();
  const res = await fetch('/api/state', { cache: 'no-store' });
  JSON.parse(await res.text());
  return performance.now() - start;
})()`;

/**
 * Start-up in `view` (a window: { reload, evaluate(expression) }, whose documents run watchStartup): the dashboard
 * drawn, from the start of the load, over STARTS reloads, next to the window's own fetch and parse of the farm.
 */
async function measureStartup(view) {
  const times = [];
  for (let i = 0; i < STARTUP_WARMUP + STARTS; i++) {
    await view.reload();
    await waitInWindow(view, 'window.__dashboardDrawn !== undefined');
    if (i >= STARTUP_WARMUP) times.push(await view.evaluate(STARTUP_FIGURES));
    await view.evaluate('new Promise((resolve) => setTimeout(resolve, 200))');
  }
  const loads = [];
  for (let i = 0; i < STARTS; i++) loads.push(await view.evaluate(FETCH_AND_PARSE));
  return {
    drawn: median(times.map((t) => t.drawn)),
    stateLoaded: median(times.map((t) => t.stateLoaded)),
    load: median(loads),
  };
}

/**
 * Start-up in a window with no DevTools network inspector attached (bare-window.mjs), which comes in as the
 * program's own window does: through an address `host` opened its browser on, whose one-time code gives it its
 * cookie.
 */
async function measureBareStartup(host) {
  const view = await openBareWindow(await host.nextWindowAddress(), watchStartup.toString());
  try {
    return await measureStartup(view);
  } finally {
    await view.close();
  }
}

/** What start-up measured, and whether it met its target. */
function startupLine(startup) {
  return (
    `${ms(startup.drawn)} ms (median of ${STARTS} loads; the farm document fully received at ` +
    `${ms(startup.stateLoaded)} ms); the window's own fetch and JSON.parse of it: ${ms(startup.load)} ms; ` +
    `target <= 1.5 x that + 100 ms = ${ms(startTarget(startup.load))} ms: ${startMet(startup) ? 'met' : 'NOT met'}`
  );
}

const startMet = (startup) => startup.drawn <= startTarget(startup.load);

// One timed change: from `act` (the submit, or a delete's confirmation) to the toast that says it is stored.
function timedToast(page, act, text) {
  return page.evaluate(
    ([how, want]) =>
      new Promise((resolve, reject) => {
        const toast = document.getElementById('toast');
        let start = performance.now();
        const observer = new MutationObserver(() => {
          if (toast.classList.contains('hidden') || toast.textContent.normalize() !== want.normalize()) return;
          observer.disconnect();
          resolve(performance.now() - start);
        });
        observer.observe(toast, { attributes: true, childList: true, characterData: true, subtree: true });
        const say = () => `the toast says "${toast.textContent}" (${toast.className})`;
        setTimeout(() => reject(new Error(`no "${want}" toast within 60 s: ${say()}`)), 60000);
        if (how === 'submit') {
          document.querySelector('#modalForm [type=submit]').click();
          return;
        }
        // A delete is timed from its confirmation: the farmer's "OK" is answered here, in the page, instead of
        // through the DevTools round trip of a dialog.
        const ask = window.confirm;
        window.confirm = () => {
          window.confirm = ask;
          start = performance.now();
          return true;
        };
        document.querySelector(how).click();
      }),
    [act, text],
  );
}

// The saves a farmer makes most: a new record and an edit on the sheds page and on the sales page (whose list
// is long), and a delete there; each next to node posting the same stored bytes to the host.
const SAVE_KINDS = [
  { label: 'new shed', page: 'sheds', open: '#addShed', fill: ['name', 'বেঞ্চ শেড'] },
  { label: 'shed edit', page: 'sheds', open: '#shedTable [data-act="edit"]', fill: ['note', 'বেঞ্চ'] },
  { label: 'new sale', page: 'sales', open: '#addSale', fill: ['note', 'বেঞ্চ'] },
  { label: 'sale edit', page: 'sales', open: '#saleTable [data-act="edit"]', fill: ['note', 'বেঞ্চ'] },
  { label: 'sale delete', page: 'sales', remove: '#saleTable [data-act="delete"]' },
];

// Waits until the page's long lists have their last slice in, as a farmer who scrolls to a record would find
// them; the save is timed on its own.
function listComplete(page) {
  return page.waitForFunction(() => !document.querySelector('#content [aria-busy="true"]'), null, { polling: 20 });
}

async function measureSave(page, host) {
  page.on('dialog', (d) => d.accept());
  const results = [];
  for (const kind of SAVE_KINDS) {
    const saves = [];
    const stores = [];
    for (let i = 0; i < SAVES; i++) {
      await open(page, kind.page);
      await page.locator('#toast.hidden').waitFor({ state: 'attached', timeout: 60000 });
      if (kind.remove) {
        await page.waitForTimeout(HAND_PAUSE);
        saves.push(await timedToast(page, kind.remove, DELETED_TOAST));
      } else {
        await page.locator(kind.open).first().click();
        await page.locator(`#modalForm [name="${kind.fill[0]}"]`).fill(`${kind.fill[1]} ${i + 1}`);
        await page.waitForTimeout(HAND_PAUSE);
        saves.push(await timedToast(page, 'submit', SAVED_TOAST));
      }
      stores.push(await postState(await host.readStateText()));
    }
    results.push({ label: kind.label, save: median(saves), store: median(stores) });
  }
  const bytes = Buffer.byteLength(await host.readStateText());
  return { kinds: results, bytes };
}

// The page's script heap after a garbage collection, next to the document's size.
async function measureHeap(page, context, saves) {
  for (let i = 0; i < saves; i++) {
    await page.locator('#toast.hidden').waitFor({ state: 'attached', timeout: 60000 });
    await page.locator('#addShed').click();
    await page.locator('#modalForm [name="name"]').fill(`স্মৃতি শেড ${i + 1}`);
    await timedToast(page, 'submit', SAVED_TOAST);
  }
  const cdp = await context.newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  await cdp.detach();
  return usedSize;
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
    'change ms',
    '(script+layout)',
    'whole ms',
    'longest task',
    'floor ms',
    '(parse+layout)',
    'whole/floor',
    'target ms',
    'meets',
  ];
  const body = rows.map((r) => [
    r.id,
    (r.markupBytes / 1024).toFixed(0),
    ms(r.render),
    `${ms(r.renderScript)}+${ms(r.renderLayout)}`,
    r.sliced ? ms(r.whole) : '—',
    r.sliced ? ms(r.longest) : '—',
    ms(r.floor),
    `${ms(r.floorParse)}+${ms(r.floorLayout)}`,
    r.sliced ? r.ratio.toFixed(2) : '—',
    r.sliced ? ms(target(r.floor)) : '—',
    r.meets ? 'yes' : 'NO',
  ]);
  const widths = head.map((h, i) => Math.max(h.length, ...body.map((b) => b[i].length)));
  const line = (cells) => cells.map((c, i) => (i === 0 ? c.padEnd(widths[i]) : c.padStart(widths[i]))).join('  ');
  console.log(
    `\n${label}: page change (click to first screen laid out) and whole list vs floor, medians of ${RENDERS} ` +
      `each after ${WARMUP} untimed rounds; target whole <= 1.5 x floor + 5 ms, no task over ${LONG_TASK} ms`,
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
    const bareStartup = await measureBareStartup(host);
    context = await browser.newContext({ viewport: { width: 1280, height: 780 } });
    await context.addInitScript(watchStartup);
    await context.addInitScript(stubPrint);
    const page = await context.newPage();
    await enterApp(page);
    await waitForShell(page);
    await registerAndSignIn(page);

    const startup = await measureStartup({ reload: () => page.reload(), evaluate: (e) => page.evaluate(e) });
    const only = (process.env.BENCH_PAGES ?? '').split(/\s+/).filter(Boolean);
    const ids = (await pageIds(page)).filter((id, i) => !only.length || i === 0 || only.includes(id));
    if (ids.length < 2) throw new Error(`the navigation holds ${ids.length} pages`);
    const rows = [];
    for (const id of ids) rows.push(await measurePage(page, id, ids));
    printTable(label, rows);
    console.log(`machine load (1-minute average) after the pages: ${loadavg()[0].toFixed(2)}`);
    console.log(`start-up to the dashboard drawn, in a window with no inspector: ${startupLine(bareStartup)}`);
    console.log(`start-up to the dashboard drawn, through Playwright (network inspector on): ${startupLine(startup)}`);
    const actions = await measureSalesActions(page);
    console.log(
      `sales CSV: ${ms(actions.csv.click)} ms in the click (the download reached the benchmark after ` +
        `${ms(actions.csv.arrived)} ms); invoice window: ${ms(actions.invoice.click)} ms in the click, its page laid ` +
        `out at ${ms(actions.invoice.laidOut)} ms (the window reached the benchmark after ` +
        `${ms(actions.invoice.arrived)} ms); medians of ${EXPORTS} after one untimed`,
    );
    const save = await measureSave(page, host);
    console.log(`saves, submit (or a delete's confirmation) to toast, next to the host storing the same bytes (POST from node), medians of ${SAVES}; target <= 1.5 x host + 16 ms:`);
    for (const k of save.kinds) {
      k.meets = k.save <= saveTarget(k.store);
      console.log(`  ${k.label.padEnd(12)} ${ms(k.save).padStart(8)} ms  host ${ms(k.store).padStart(7)} ms  target ${ms(saveTarget(k.store)).padStart(8)} ms  ${k.meets ? 'met' : 'NOT met'}`);
    }
    let heap = null;
    if (HEAP_FARM.test(label)) {
      await open(page, 'sheds');
      heap = await measureHeap(page, context, HEAP_SAVES);
      const docBytes = Buffer.byteLength(await host.readStateText());
      console.log(
        `script heap after ${HEAP_SAVES} saves and a garbage collection: ${(heap / 2 ** 20).toFixed(1)} MiB, ` +
          `${(heap / docBytes).toFixed(2)} x the document (${(docBytes / 2 ** 20).toFixed(1)} MiB); target < 3 x: ` +
          `${heap < 3 * docBytes ? 'met' : 'NOT met'}`,
      );
      heap = { bytes: heap, meets: heap < 3 * docBytes };
    }
    if (PROFILE_DIR) {
      const cdp = await context.newCDPSession(page);
      for (const r of rows) if (!r.meets) await profilePage(page, cdp, r.id, ids, label);
    }
    return { label, rows, startup, bareStartup, actions, save, heap };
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
  console.log(`\nwhole lists over target (or a task over ${LONG_TASK} ms): ${missed.length ? missed.join(', ') : 'none'}`);
  // Page changes on the older farms against the smallest farm's (the first given).
  const [small, ...older] = results;
  const slow = [];
  if (older.length) {
    console.log(`page change vs ${small.label} (target <= 1.5 x + 5 ms):`);
    for (const r of older) {
      const line = r.rows.map((row) => {
        const base = small.rows.find((b) => b.id === row.id);
        const ok = !base || row.render <= changeTarget(base.render);
        if (!ok) slow.push(`${r.label}/${row.id}`);
        return `${row.id} ${ms(row.render)}${base ? `/${ms(changeTarget(base.render))}` : ''}${ok ? '' : ' NO'}`;
      });
      console.log(`  ${r.label}: ${line.join(', ')}`);
    }
  }
  console.log(`page changes over target: ${slow.length ? slow.join(', ') : 'none'}`);
  const saves = results.flatMap((r) => r.save.kinds.filter((k) => !k.meets).map((k) => `${r.label}/${k.label}`));
  console.log(`saves over target: ${saves.length ? saves.join(', ') : 'none'}`);
  const over = (key) => results.filter((r) => !startMet(r[key])).map((r) => r.label);
  const starts = over('bareStartup');
  const inspected = over('startup');
  console.log(
    `start-ups over target: ${starts.length ? starts.join(', ') : 'none'} ` +
      `(through Playwright: ${inspected.length ? inspected.join(', ') : 'none'})`,
  );
  const heaps = results.filter((r) => r.heap && !r.heap.meets).map((r) => r.label);
  console.log(`heaps over target: ${heaps.length ? heaps.join(', ') : 'none'}`);
} finally {
  await browser.close();
}
