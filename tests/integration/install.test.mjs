// The real Linux executable installing itself: a copy started from a download folder puts itself,
// its icons and its Desktop entries in place and hands over to the installed copy, which serves.
// LOCALAPPDATA is removed from the environment, so the install folder is the Linux one under
// $HOME/.local/share. Run inside tools/in-private-net: the fixed port belongs to this run alone.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { chmod, copyFile, mkdir, mkdtemp, readFile, readdir, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { HOST_BINARY, heartbeat, ownerHeaders, processesOf, runToEnd, useDataFolder, waitFor } from './support.mjs';

const HOST = HOST_BINARY;
const ORIGIN = 'http://127.0.0.1:17852';
// A window's arguments with its one-time code taken out, once it is seen to be there.
const codeless = (args) => {
  assert.match(args[0], /^--app=http:\/\/127\.0\.0\.1:17852\/open\?code=[0-9a-f]{64}$/);
  return [args[0].replace(/open\?code=[0-9a-f]{64}$/, ''), ...args.slice(1)];
};
const APP_WINDOW_ARGS = [
  '--app=http://127.0.0.1:17852/',
  '--window-size=1280,780',
  '--window-position=90,60',
  '--no-first-run',
];




// The user's folder holds Bengali letters, blanks, quotes, $, ` and a backslash, which every path
// and every entry must survive.
let root, home, download, installDir, installed, desktopEntry, menuEntry, stubLog, env;

// Each run of the stub browser, as [working folder, ...arguments]. The stub ends a record with a
// write of its own, so a record without its end mark is still being written and is left out.
async function browserCalls() {
  let text = '';
  try {
    text = await readFile(stubLog, 'utf8');
  } catch (e) {
    if (e.code !== 'ENOENT') throw e;
  }
  return text
    .split('\0\n')
    .slice(0, -1)
    .map((call) => call.split('\0'));
}

// Starts the program and waits for it to end; a starting copy hands over or opens a window and ends.
const run = (program, args = []) => runToEnd(program, args, { env, cwd: root, timeoutMs: 10000 });

// The keys of a Desktop entry with the string escapes of its values undone.
function entryKeys(text) {
  const keys = {};
  for (const line of text.split('\n').slice(1)) {
    const at = line.indexOf('=');
    if (at < 0) continue;
    keys[line.slice(0, at)] = line
      .slice(at + 1)
      .replace(/\\(.)/g, (_, c) => ({ s: ' ', n: '\n', t: '\t', r: '\r' })[c] ?? c);
  }
  return keys;
}

const modeOf = async (file) => (await stat(file)).mode & 0o777;

before(async () => {
  root = await mkdtemp(path.join(tmpdir(), 'kavrel-install-'));
  home = path.join(root, 'রানা\'s "home" $x `y` a\\b');
  download = path.join(root, 'Downloads', 'KavrelPoultryFarm');
  installDir = path.join(home, '.local', 'share', 'Trevano', 'PoultryFarm');
  installed = path.join(installDir, 'KavrelPoultryFarm');
  desktopEntry = path.join(home, 'Desktop', 'Kavrel Poultry Farm.desktop');
  menuEntry = path.join(home, '.local', 'share', 'applications', 'Kavrel Poultry Farm.desktop');
  stubLog = path.join(root, 'browser-calls');

  await mkdir(path.join(home, 'Desktop'), { recursive: true });
  await mkdir(path.dirname(download), { recursive: true });
  await copyFile(HOST, download);
  await chmod(download, 0o755);

  const stubDir = path.join(root, 'stub-bin');
  await mkdir(stubDir);
  const stub = `#!/bin/sh\nprintf '%s\\0' "$PWD" "$@" >> '${stubLog}'\nprintf '\\n' >> '${stubLog}'\n`;
  for (const name of ['microsoft-edge', 'google-chrome', 'chromium', 'xdg-open']) {
    await writeFile(path.join(stubDir, name), stub, { mode: 0o755 });
  }

  env = { HOME: home, PATH: `${stubDir}:/usr/bin:/bin`, LANG: 'C.UTF-8' };
  // A strict umask: the executable and the entries must still come out 0755.
  process.umask(0o077);
});

after(async () => {
  for (const p of await processesOf(installed)) process.kill(p.pid, 'SIGKILL');
  await rm(root, { recursive: true, force: true });
});

test('a first start from a download folder installs, places icons and entries, and hands over', async () => {
  assert.deepEqual(await run(download), { code: 0, signal: null });

  assert.deepEqual(await readFile(installed), await readFile(HOST));
  assert.equal(await modeOf(installed), 0o755);
  for (const icon of ['poultry-app.ico', 'poultry-app.png']) {
    assert.ok((await stat(path.join(installDir, icon))).size > 0, icon);
  }
  const ico = await readFile(path.join(installDir, 'poultry-app.ico'));
  assert.equal(ico.readUInt32LE(0), 0x10000, 'an icon file');
  assert.deepEqual(
    (await readdir(installDir)).filter((f) => f.endsWith('.new') || f.endsWith('.tmp')),
    [],
  );

  for (const entry of [desktopEntry, menuEntry]) {
    assert.equal(await modeOf(entry), 0o755, entry);
    const text = await readFile(entry, 'utf8');
    assert.match(text, /^\[Desktop Entry\]\n/);
    const keys = entryKeys(text);
    assert.equal(keys.Type, 'Application');
    assert.equal(keys.Name, 'Kavrel Poultry Farm');
    assert.equal(keys.Path, installDir);
    assert.equal(keys.Icon, path.join(installDir, 'poultry-app.png'));
    assert.equal(keys.Categories, 'Office;');
    assert.match(keys.Exec, /^"\/.*\/KavrelPoultryFarm"$/);  // whether it starts the program: see the gio test
  }

  // The installed copy took over: it serves, opened the app window, and was started with exactly
  // "--run" in its own folder. Its processes are listed once the window is open: while it starts the
  // browser, a fork of it has the same command line and folder.
  await waitFor(heartbeat, 'the installed copy to answer the heartbeat');
  const calls = await waitFor(async () => ((await browserCalls()).length ? browserCalls() : null), 'a window');
  assert.deepEqual(
    calls.map((c) => codeless(c.slice(1))),
    [APP_WINDOW_ARGS],
  );
  const running = await processesOf(installed);
  assert.deepEqual(
    running.map(({ args, cwd }) => ({ args, cwd })),
    [{ args: ['--run'], cwd: installDir }],
  );
});

test('a second start opens one more window onto the running copy', async () => {
  const before = (await browserCalls()).length;
  const servingPid = (await processesOf(installed))[0].pid;

  assert.deepEqual(await run(installed), { code: 0, signal: null });
  // The browser is started without waiting for it, so its record may land after the host has ended.
  await waitFor(async () => (await browserCalls()).length > before, 'the window of the second start');
  const calls = await browserCalls();
  assert.equal(calls.length, before + 1);
  assert.deepEqual(codeless(calls.at(-1).slice(1)), APP_WINDOW_ARGS);
  assert.deepEqual(
    (await processesOf(installed)).map((p) => p.pid),
    [servingPid],
  );
  assert.ok(await heartbeat());
});

test('the Desktop entry starts the installed program in its folder', { skip: !hasGio() && 'no gio' }, async () => {
  const before = (await browserCalls()).length;
  // gio reads the entry as a GLib desktop does: string escapes, then Exec's quoting, Path as working folder.
  const launched = spawnSync('gio', ['launch', desktopEntry], { env, stdio: 'ignore', timeout: 10000 });
  assert.equal(launched.status, 0);
  // The started copy finds the port taken and opens a window from the folder it was started in.
  await waitFor(async () => (await browserCalls()).length > before, 'the window the entry opened');
  const call = (await browserCalls()).at(-1);
  assert.deepEqual([call[0], ...codeless(call.slice(1))], [installDir, ...APP_WINDOW_ARGS]);
});

test('a reinstall replaces the program and keeps the data folder', async () => {
  const saved = JSON.stringify({ version: 1, note: 'ফার্ম' });
  useDataFolder(path.join(installDir, 'data'));
  const res = await fetch(`${ORIGIN}/api/state`, { method: 'POST', headers: ownerHeaders(), body: saved });
  assert.equal(res.status, 200);
  await writeFile(menuEntry, '[Desktop Entry]\nExec=/nowhere\n');
  const before = (await browserCalls()).length;

  // The same version serving takes a copy as a second start (see update.test.mjs): end it first.
  for (const p of await processesOf(installed)) process.kill(p.pid, 'SIGKILL');
  await waitFor(async () => !(await heartbeat()), 'the installed copy to end');
  assert.deepEqual(await run(download), { code: 0, signal: null });
  await waitFor(async () => (await browserCalls()).length > before, 'the window of the installed copy');

  assert.equal(await readFile(path.join(installDir, 'data', 'state.json'), 'utf8'), saved);
  assert.equal(await (await fetch(`${ORIGIN}/api/state`, { headers: ownerHeaders() })).text(), saved);
  assert.match(await readFile(menuEntry, 'utf8'), /^Exec="/m);
  assert.deepEqual(await readFile(installed), await readFile(HOST));
});

function hasGio() {
  return spawnSync('gio', ['--version'], { stdio: 'ignore' }).status === 0;
}
