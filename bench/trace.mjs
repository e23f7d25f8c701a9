// Where one save and one page change spend their time: a Chromium performance trace (DevTools protocol) of a
// save through the shed form and of the change to the daily records page, on a generated farm, summarised by
// the browser's own event kinds (script, parse, style, layout, paint, garbage collection) and by the busiest
// script functions.
//
//   tools/in-private-net node bench/trace.mjs FARM.json [OUT-FOLDER]
// Environment: KAVREL_HOST (the host binary). The traces are written to OUT-FOLDER (default: none), where the
// DevTools performance panel opens them.
import { readFile, writeFile, mkdir } from 'node:fs/promises';
import path from 'node:path';
import { Host, ORIGIN, enterApp, launchBrowser, registerAndSignIn, waitForShell } from '../tests/browser/harness.mjs';
import { ownerHeaders } from '../tests/integration/support.mjs';

const SAVED_TOAST = 'তথ্য সংরক্ষণ হয়েছে';
const CATEGORIES = [
  'devtools.timeline',
  'disabled-by-default-devtools.timeline',
  'disabled-by-default-devtools.timeline.frame',
  'disabled-by-default-v8.cpu_profiler',
  'v8',
  'blink.user_timing',
  'loading',
  'netlog',
].join(',');

const settle = (page) =>
  page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));

async function traced(cdp, action) {
  const events = [];
  const onData = ({ value }) => events.push(...value);
  cdp.on('Tracing.dataCollected', onData);
  const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', { categories: CATEGORIES, transferMode: 'ReportEvents' });
  const result = await action();
  await cdp.send('Tracing.end');
  await done;
  cdp.off('Tracing.dataCollected', onData);
  return { events, result };
}

// Top-level main-thread events of the renderer by kind, and the sampled script time by function.
function summarise(events, { from, to }) {
  const main = events.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  const inWindow = (e) => e.ts >= from && e.ts <= to;
  const kinds = new Map();
  const stack = [];
  const mainEvents = events
    .filter((e) => e.pid === main?.pid && e.tid === main?.tid && e.ph === 'X' && inWindow(e))
    .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  // Self time per event name: an event's duration less that of the events nested in it.
  for (const e of mainEvents) {
    while (stack.length && stack[stack.length - 1].ts + stack[stack.length - 1].dur <= e.ts) stack.pop();
    const parent = stack[stack.length - 1];
    if (parent) kinds.set(parent.name, (kinds.get(parent.name) ?? 0) - e.dur);
    kinds.set(e.name, (kinds.get(e.name) ?? 0) + e.dur);
    stack.push(e);
  }
  const byKind = [...kinds].filter(([, t]) => t > 500).sort((a, b) => b[1] - a[1]);

  // The CPU profile inside the trace: ProfileChunk events carry nodes and samples.
  const nodes = new Map();
  const self = new Map();
  for (const e of events) {
    if (e.name !== 'ProfileChunk' || e.pid !== main?.pid) continue;
    const data = e.args?.data?.cpuProfile;
    for (const n of data?.nodes ?? []) nodes.set(n.id, n);
    const deltas = e.args?.data?.timeDeltas ?? [];
    (data?.samples ?? []).forEach((id, i) => {
      const f = nodes.get(id)?.callFrame ?? {};
      const name = `${f.functionName || '(anonymous)'} ${f.url ? `${path.basename(f.url)}:${f.lineNumber + 1}` : ''}`;
      self.set(name.trim(), (self.get(name.trim()) ?? 0) + (deltas[i] ?? 0));
    });
  }
  const idle = new Set(['(idle)', '(program)', '(root)']);
  const busy = [...self].filter(([n]) => !idle.has(n)).sort((a, b) => b[1] - a[1]);
  return { byKind, busy };
}

function print(label, took, { byKind, busy }) {
  console.log(`\n${label}: ${took.toFixed(1)} ms in the page`);
  console.log('  main thread by event kind (self time, ms):');
  for (const [name, t] of byKind.slice(0, 14)) console.log(`    ${(t / 1000).toFixed(1).padStart(8)}  ${name}`);
  console.log('  script by function (sampled self time, ms):');
  for (const [name, t] of busy.slice(0, 16)) console.log(`    ${(t / 1000).toFixed(1).padStart(8)}  ${name}`);
}

// The time origin of the trace's clock, read from a mark placed by the page itself.
async function markedWindow(events, label) {
  const marks = events.filter((e) => e.cat?.includes('blink.user_timing') && e.name.startsWith(label));
  const start = marks.find((e) => e.name === `${label}-start`);
  const end = marks.find((e) => e.name === `${label}-end`);
  return { from: start?.ts ?? 0, to: end?.ts ?? Infinity };
}

async function saveThroughShedForm(page) {
  await page.locator('#sidebar .navbtn[data-page="sheds"]').click();
  await settle(page);
  await page.locator('#addShed').click();
  await page.locator('#modalForm [name="name"]').fill('ট্রেস শেড');
  return page.evaluate(
    (text) =>
      new Promise((resolve, reject) => {
        const toast = document.getElementById('toast');
        setTimeout(() => reject(new Error(`no saved toast: ${JSON.stringify(window.__seen)} ${typeof start}`)), 30000);
        const seen = [];
        const observer = new MutationObserver(() => {
          seen.push(`${toast.className}|${toast.textContent}`);
          window.__seen = seen;
          if (toast.classList.contains('hidden') || toast.textContent.normalize() !== text.normalize()) return;
          observer.disconnect();
          const took = performance.now() - start;
          try {
            performance.mark('save-end');
          } catch (e) {
            reject(e);
          }
          resolve(took);
        });
        observer.observe(toast, { attributes: true, childList: true, characterData: true, subtree: true });
        performance.mark('save-start');
        const start = performance.now();
        document.querySelector('#modalForm [type=submit]').click();
      }),
    SAVED_TOAST,
  );
}

// The click on the navigation until the page is laid out, and until the browser has been idle for a while
// (a list drawn in slices goes on after the first screen).
function changePage(page, id) {
  return page.evaluate(
    (pageId) =>
      new Promise((resolve) => {
        performance.mark('page-start');
        const start = performance.now();
        document.querySelector(`#sidebar .navbtn[data-page="${pageId}"]`).click();
        void document.body.offsetHeight;
        const laidOut = performance.now() - start;
        const finish = () =>
          setTimeout(() => {
            performance.mark('page-end');
            resolve(laidOut);
          }, 200);
        // A long list goes on in slices after the first screen, busy until its last one.
        if (document.querySelector('#content [aria-busy="true"]')) {
          document.addEventListener('listsdrawn', finish, { once: true });
        } else {
          finish();
        }
      }),
    id,
  );
}

const [file, outDir] = process.argv.slice(2);
const t0 = Date.now();
const step = (what) => console.error(`[${((Date.now() - t0) / 1000).toFixed(1)} s] ${what}`);
if (!file) {
  console.error('usage: node bench/trace.mjs FARM.json [OUT-FOLDER]');
  process.exit(2);
}
const bytes = await readFile(file);
const host = await Host.create();
const browser = await launchBrowser();
try {
  const res = await fetch(`${ORIGIN}/api/state`, { method: 'POST', headers: ownerHeaders(), body: bytes });
  if (!res.ok) throw new Error(`the host refused the farm: ${res.status}`);
  const context = await browser.newContext({ viewport: { width: 1280, height: 780 } });
  const page = await context.newPage();
  await enterApp(page);
  await waitForShell(page);
  step("signing in");
  await registerAndSignIn(page);
  step("signed in");
  const cdp = await context.newCDPSession(page);
  if (outDir) await mkdir(outDir, { recursive: true });
  const label = path.basename(file, '.json');

  // One untimed save and page change first: the code's first runs are cold.
  await saveThroughShedForm(page);
  await page.locator('#toast.hidden').waitFor({ state: 'attached', timeout: 30000 });
  await changePage(page, 'daily');
  await page.locator('#sidebar .navbtn[data-page="dashboard"]').click();
  await settle(page);

  for (const [name, run] of [
    ['save', () => saveThroughShedForm(page)],
    ['page', () => changePage(page, 'daily')],
  ]) {
    if (name === 'page') {
      await page.locator('#sidebar .navbtn[data-page="dashboard"]').click();
      await settle(page);
    }
    const { events, result } = await traced(cdp, run);
    if (outDir) await writeFile(path.join(outDir, `${label}-${name}.json`), JSON.stringify({ traceEvents: events }));
    print(
      name === 'save' ? 'save through the shed form, submit to toast' : 'page change to the daily records, click to laid out',
      result,
      summarise(events, await markedWindow(events, name)),
    );
    await page.locator('#toast.hidden').waitFor({ state: 'attached', timeout: 30000 });
  }
  await context.close();
} finally {
  await browser.close();
  await host.stop();
}
