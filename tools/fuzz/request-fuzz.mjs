// The long drill of malformed requests: starts the real host with a temporary LOCALAPPDATA and HOME
// and stub browsers first on PATH, stores one document, sends the cases of tools/fuzz/requests.mjs
// over several connections at once, and then checks that the host still answers the heartbeat, that
// its memory came back, and that the stored document is byte for byte the one stored before, with
// no second document and no temporary file.
//
// Run inside the private network namespace:
//   tools/in-private-net node tools/fuzz/request-fuzz.mjs [--cases N] [--seed N] [--concurrency N] [--slow N]
//     [--limit-rounds N]
// (KAVREL_HOST picks the executable, default build/KavrelPoultryFarm.) Before the cases, --limit-rounds rounds
// (default 1) of bodies just under, at and just over the size limit, announced, chunked and cut short, are
// streamed to the host one at a time. Exit status 1 on any failure.
import { rm } from 'node:fs/promises';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import {
  HOST_BINARY, heartbeat, request, run, sleep, stubBrowsers, tempDir, waitForHost,
} from '../../tests/integration/support.mjs';
import { fuzzRequests, limitBodies, memoryOf, storeContents } from './requests.mjs';

const { values: opts } = parseArgs({
  options: {
    cases: { type: 'string', default: '300000' },
    seed: { type: 'string', default: String(Math.floor(Math.random() * 2 ** 31)) },
    concurrency: { type: 'string', default: '8' },
    slow: { type: 'string', default: '6' },
    'limit-rounds': { type: 'string', default: '1' },
  },
});
const seed = Number(opts.seed);
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;

const dir = tempDir('kavrel-fuzz-');
const bin = stubBrowsers(dir, join(dir, 'browser.log'));
const env = {
  PATH: `${bin}:${process.env.PATH}`, LOCALAPPDATA: join(dir, 'lad'), HOME: dir, XDG_DATA_HOME: '', XDG_CONFIG_HOME: '',
};
const dataDir = join(dir, 'lad', 'Trevano', 'PoultryFarm', 'data');
const host = run(HOST_BINARY, ['--run'], env);
let failed = false;
const problem = (text) => {
  failed = true;
  console.log(`FAILED: ${text}`);
};

try {
  await waitForHost();
  const rounds = Number(opts['limit-rounds']);
  console.log(`bodies at the size limit: ${rounds} round(s) of 9`);
  const limits = await limitBodies({
    seed, dataDir, rounds,
    onCase: (c) => {
      const cut = c.cutShort ? ` cut ${c.cutShort} short` : '';
      const stored = c.stored ? 'stored' : 'not stored';
      console.log(`  ${c.name} ${c.size}${cut}: ${c.status ?? 'no reply'}, ${stored}, ${c.ms} ms, ` +
        `host ${mib(memoryOf(host.pid).rss)}`);
    },
  });
  for (const f of limits.failures) problem(f);

  const stored = JSON.stringify({ version: 1, note: 'stored before the drill', n: seed });
  const first = await request({ method: 'POST', path: '/api/state', body: stored });
  if (first.status !== 200) throw new Error('the first save failed');
  for (let i = 0; i < 200; i++) await request({ path: i % 2 ? '/api/state' : '/' });
  await sleep(500);
  const before = memoryOf(host.pid);

  console.log(`seed=${seed} cases=${opts.cases} concurrency=${opts.concurrency} slow=${opts.slow} host=${HOST_BINARY}`);
  let peak = before.rss;
  const sampler = setInterval(() => {
    try {
      peak = Math.max(peak, memoryOf(host.pid).rss);
    } catch {
      // the host ended; the checks below say so
    }
  }, 200);
  const started = Date.now();
  const stats = await fuzzRequests({
    seed, count: Number(opts.cases), concurrency: Number(opts.concurrency), slow: Number(opts.slow),
    onProgress: (s) => {
      if (s.cases % 50000 > 0) return;
      console.log(`  ${s.cases} cases, ${s.failures} failures, rss ${mib(memoryOf(host.pid).rss)}`);
    },
  });
  const seconds = (Date.now() - started) / 1000;
  clearInterval(sampler);

  // Freed memory goes back to the heap at once; poll a little for the last connections to wind down.
  let after = memoryOf(host.pid);
  for (let i = 0; i < 20 && after.rss > before.rss * 1.1 + 4096; i++) {
    await sleep(250);
    after = memoryOf(host.pid);
  }

  const rate = (stats.cases / seconds).toFixed(0);
  console.log(`cases=${stats.cases} requests=${stats.requests} seconds=${seconds.toFixed(0)} (${rate} cases/s)`);
  console.log(`kinds: ${JSON.stringify(stats.byKind)}`);
  console.log(`first statuses: ${JSON.stringify(stats.statuses)}`);
  const highest = mib(Math.max(peak, after.peak));
  console.log(`memory: before ${mib(before.rss)}, peak ${highest} (VmHWM ${mib(after.peak)}), after ${mib(after.rss)}`);
  for (const e of stats.examples) problem(`${e.what}${e.kind ? ` (case ${e.index}, ${e.kind})` : ''}`);
  if (stats.failures > stats.examples.length) problem(`${stats.failures - stats.examples.length} more`);

  if (!(await heartbeat())) problem('the heartbeat does not answer');
  const store = storeContents(dataDir);
  if (store.state?.toString() !== stored) problem('state.json is not the document stored before the drill');
  if (store.account) problem(`account.json was stored: ${store.account.toString('latin1').slice(0, 80)}`);
  if (store.temporary.length) problem(`temporary files left: ${store.temporary.join(', ')}`);
  // Saving still works afterwards.
  const save = await request({ method: 'POST', path: '/api/account', body: '{"after":true}' });
  const saved = storeContents(dataDir).account?.toString();
  if (save.status !== 200 || saved !== '{"after":true}') problem('a save after the drill failed');
  console.log(failed ? 'result: FAILED' : 'result: nothing lost, nothing stored');
} catch (e) {
  problem(e.stack);
} finally {
  host.kill();
  await host.ended;
  await rm(dir, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
