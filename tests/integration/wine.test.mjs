// The Windows executable under Wine, headless, in a fresh Wine prefix: it starts, answers the
// heartbeat, saves and reads back a document that lands under the LOCALAPPDATA it was given, and
// opens its window through a stand-in Edge. Run inside tools/in-private-net: Wine shares the
// loopback with Linux, and the fixed port belongs to this run alone.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, renameSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import {
  ADDRESS, WINDOWS_HOST, parseReplies, rawConnection, request, run, sleep, tempDir, useDataFolder, waitFor, waitForHost,
} from './support.mjs';

const EXE = resolve(WINDOWS_HOST);
const CC = 'x86_64-w64-mingw32-gcc';
// Each window opens on a one-time code of its own.
const WINDOW_ARGS = /msedge\.exe" --app=http:\/\/127\.0\.0\.1:17852\/open\?code=([0-9a-f]{64}) --window-size=1280,780 --window-position=90,60 --no-first-run$/;

const hasWine = spawnSync('sh', ['-c', 'command -v wine && command -v wineboot'], { stdio: 'ignore' }).status === 0;
const skip = hasWine ? false : 'wine is not installed';

let dir;
let env;
let edgeDir;
let edgeLog;
let lad;

// "Z:\…" is how Wine names a Linux path.
const windowsPath = (path) => `Z:${path.replaceAll('/', '\\')}`;

// `cwd`: the Linux folder the host starts in (default: wherever cmd starts); `exe`: the copy started.
function startHost(cwd, exe = EXE) {
  const cd = cwd ? `cd /d ${windowsPath(cwd)}&& ` : '';
  const command = `${cd}set LOCALAPPDATA=C:\\users\\Public\\lad&& ${windowsPath(exe)} --run`;
  return run('wine', ['cmd', '/c', command], env);
}

before(async () => {
  if (skip) return;
  assert.ok(existsSync(EXE), `no Windows executable at ${EXE} (set KAVREL_WINDOWS_HOST)`);
  dir = tempDir('kavrel-wine-');
  const prefix = join(dir, 'prefix');
  env = { WINEPREFIX: prefix, WINEDEBUG: '-all', WINEDLLOVERRIDES: 'mscoree,mshtml=' };
  const boot = spawnSync('wineboot', ['-i'], { env: { ...process.env, ...env }, stdio: 'ignore', timeout: 180000 });
  assert.equal(boot.status, 0, 'wineboot -i failed');
  // Once booted (which needs Wine's own rundll32): a rundll32.exe put in System32 runs instead of Wine's.
  env.WINEDLLOVERRIDES += ';rundll32.exe=n';

  // A stand-in Edge where the host looks first, so no real browser (nor xdg-open) is started.
  edgeDir = join(prefix, 'drive_c', 'Program Files (x86)', 'Microsoft', 'Edge', 'Application');
  mkdirSync(edgeDir, { recursive: true });
  const cc = spawnSync(CC, ['-O2', '-mwindows', '-municode', '-o', join(edgeDir, 'msedge.exe'),
    new URL('fake_browser.c', import.meta.url).pathname], { stdio: 'inherit' });
  assert.equal(cc.status, 0, `${CC} could not build the stand-in browser`);
  edgeLog = join(edgeDir, 'msedge.exe.log');
  lad = join(prefix, 'drive_c', 'users', 'Public', 'lad');
  useDataFolder(join(lad, 'Trevano', 'PoultryFarm', 'data'));

  startHost();
  await waitForHost(60000);
});

after(async () => {
  if (skip || !env) return;
  spawnSync('wineserver', ['-k'], { env: { ...process.env, ...env }, stdio: 'ignore' });
  await rm(dir, { recursive: true, force: true });
});

// The whole lines a stand-in browser has written to `log`; a line still being written is left out.
const logLines = (log) => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').slice(0, -1) : []);
const edgeLines = () => logLines(edgeLog);
// A started copy runs on its own (cmd does not wait for a windowless program) and starts the browser
// without waiting, so a window's line is waited for.
const linesOf = (log, count, what) => waitFor(() => logLines(log).length >= count && logLines(log), what, 20000);

test('serves the heartbeat and the page', { skip }, async () => {
  const beat = await request({ method: 'POST', path: '/api/heartbeat' });
  assert.equal(beat.status, 200);
  assert.equal(beat.body.toString(), 'ok');
  const page = await request({ path: '/' });
  assert.equal(page.status, 200);
  assert.equal(page.headers['content-type'], 'text/html; charset=utf-8');
  assert.ok(page.body.length > 0);
});

test('a kept-alive connection waits idle and serves the next request', { skip }, async () => {
  const heartbeat = 'GET /api/heartbeat HTTP/1.1\r\nHost: 127.0.0.1:17852\r\n\r\n';
  const conn = rawConnection();
  await conn.opened;
  conn.socket.write(heartbeat + heartbeat);  // pipelined
  await conn.until((t) => parseReplies(t).length === 2);
  await sleep(1000);
  conn.socket.write(heartbeat);
  await conn.until((t) => parseReplies(t).length === 3);
  assert.deepEqual(parseReplies(conn.text()).map((r) => r.body), ['ok', 'ok', 'ok']);
  conn.socket.destroy();
});

test('a saved document lands under LOCALAPPDATA and reads back', { skip }, async () => {
  const doc = '{"version":1,"নাম":"খামার"}';
  const headers = { Host: ADDRESS, Origin: `http://${ADDRESS}` };
  const saved = await request({ method: 'POST', path: '/api/state', headers, body: doc });
  assert.equal(saved.status, 200);
  assert.equal((await request({ path: '/api/state' })).body.toString(), doc);
  assert.equal(readFileSync(join(lad, 'Trevano', 'PoultryFarm', 'data', 'state.json'), 'utf8'), doc);

  const foreign = await request({ method: 'POST', path: '/api/account', headers: { Origin: 'https://evil.example' }, body: '{}' });
  assert.equal(foreign.status, 403);
  assert.equal(existsSync(join(lad, 'Trevano', 'PoultryFarm', 'data', 'account.json')), false);
});

// A virus scanner or an indexer may hold state.json open without delete sharing for a moment: the
// rename that puts a save in place is tried again for about a second, and then given up.
test('a save waits out a short hold on the document and gives up on a long one', { skip }, async () => {
  const state = join(lad, 'Trevano', 'PoultryFarm', 'data', 'state.json');
  const headers = { Host: ADDRESS, Origin: `http://${ADDRESS}` };
  const holder = join(dir, 'hold_file.exe');
  const cc = spawnSync(CC, ['-O2', '-municode', '-o', holder, new URL('hold_file.c', import.meta.url).pathname],
    { stdio: 'inherit' });
  assert.equal(cc.status, 0, `${CC} could not build the file holder`);
  const hold = async (ms) => {
    const ready = join(dir, `held-${ms}`);
    const child = run('wine', [holder, windowsPath(state), String(ms), windowsPath(ready)], env);
    await waitFor(() => existsSync(ready), 'the hold to begin', 20000);
    return child;
  };

  let held = await hold(500);
  const saved = await request({ method: 'POST', path: '/api/state', headers, body: '["after a short hold"]' });
  assert.equal(saved.status, 200);
  assert.equal(readFileSync(state, 'utf8'), '["after a short hold"]');
  assert.equal((await held.ended).code, 0);

  held = await hold(6000);
  const refused = await request({ method: 'POST', path: '/api/state', headers, body: '["during a long hold"]' });
  assert.equal(refused.status, 500);
  assert.equal(refused.body.toString(), '{"error":"save failed"}\n');
  assert.equal(readFileSync(state, 'utf8'), '["after a short hold"]');
  assert.equal(existsSync(`${state}.tmp`), false, 'no temporary file is left');
  assert.equal((await held.ended).code, 0);
});

test('opens Edge in app mode, and once more for a second start', { skip }, async () => {
  const first = await linesOf(edgeLog, 1, 'the window of the serving start');
  assert.equal(first.length, 1);
  assert.match(first[0], WINDOW_ARGS);

  const { code } = await startHost().ended;
  assert.equal(code, 0);
  const both = await linesOf(edgeLog, 2, 'the window of the second start');
  assert.equal(both.length, 2);
  assert.equal(both[1].replace(WINDOW_ARGS, ''), first[0].replace(WINDOW_ARGS, ''), 'the same browser');
  const codes = both.map((line) => line.match(WINDOW_ARGS)?.[1]);
  assert.ok(codes[1] && codes[1] !== codes[0], 'a code of its own');
  assert.equal((await request({ path: '/api/heartbeat' })).status, 200, 'the first instance still serves');
});

// Runs after the Edge test: with no candidate browser left, the address goes to the default
// browser through System32's rundll32 (a stand-in there, so nothing reaches the Linux desktop). A
// rundll32.exe planted beside the started copy, which is also its working folder, never runs.
test('without a candidate browser a second start opens the address through the system rundll32', { skip }, async () => {
  const recorder = join(edgeDir, 'msedge.exe.gone');
  renameSync(join(edgeDir, 'msedge.exe'), recorder);
  const system32 = join(env.WINEPREFIX, 'drive_c', 'windows', 'system32');
  copyFileSync(recorder, join(system32, 'rundll32.exe'));
  const downloads = join(dir, 'Downloads');
  mkdirSync(downloads);
  copyFileSync(EXE, join(downloads, 'KavrelPoultryFarm.exe'));
  copyFileSync(recorder, join(downloads, 'rundll32.exe'));

  const { code } = await startHost(downloads, join(downloads, 'KavrelPoultryFarm.exe')).ended;
  assert.equal(code, 0);
  const lines = await linesOf(join(system32, 'rundll32.exe.log'), 1, 'rundll32 to be started');
  assert.equal(lines.length, 1);
  assert.match(lines[0], /^"C:\\windows\\system32\\rundll32\.exe" url\.dll,FileProtocolHandler http:\/\/127\.0\.0\.1:17852\/open\?code=[0-9a-f]{64}$/);
  assert.equal(existsSync(join(downloads, 'rundll32.exe.log')), false, 'the planted rundll32 never ran');
  assert.equal(edgeLines().length, 2, 'no browser was started besides');
});
