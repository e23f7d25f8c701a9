// Automatic backups with the real executables: saves over two hours of a set clock leave the expected
// copies in the Documents folder, a copy brings back the farm that a demo reset replaced, and a clock that
// jumps a year and back thins the copies only a few at a time. Both hosts (the Windows one under Wine) run
// under libfaketime, their wall clock set from a file the test rewrites.
// Run inside tools/in-private-net: the fixed port belongs to this run alone.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, realpathSync, statSync, writeFileSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { seed } from '../../client/logic/demo.js';
import {
  ADDRESS, HOST_BINARY, WINDOWS_HOST, request, run, stubBrowsers, tempDir, useDataFolder, waitFor, waitForHost,
} from './support.mjs';

const FAKETIME = '/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1';
const headers = { Host: ADDRESS, Origin: `http://${ADDRESS}` };

const save = async (path, doc) => {
  const r = await request({ method: 'POST', path, headers, body: typeof doc === 'string' ? doc : JSON.stringify(doc) });
  assert.equal(r.status, 200, `save to ${path}: ${r.body}`);
};
const listing = (folder) => (existsSync(folder) ? readdirSync(folder).sort() : []);

// The wall clock of a host started with `env`: it stands at what `clockFile` says; the service's timers
// keep the real time.
const fakeClock = (clockFile) => ({
  LD_PRELOAD: FAKETIME,
  FAKETIME_TIMESTAMP_FILE: clockFile,
  FAKETIME_NO_CACHE: '1',
  FAKETIME_DONT_FAKE_MONOTONIC: '1',
  TZ: 'Asia/Dhaka',
});

/**
 * Waits until the copy `name` is complete in `backups` (a copy gets its name only when it is whole) and the
 * host is done with it: the link it copied from is gone from `dataDir`. A save that arrives while a copy
 * runs makes none of its own, so a test that moves the clock on must wait for this first.
 */
const copyText = async (backups, dataDir, name) => {
  const text = await waitFor(
    () => listing(backups).includes(name) && readFileSync(join(backups, name), 'utf8'),
    `the copy ${name}`,
    20000,
  );
  await waitFor(() => !listing(dataDir).includes('state.json.prev'), `the host to finish the copy ${name}`);
  return text;
};

// Saves over two hours: a copy at 9:00, none at 9:40 (within the hour) nor for the account, then one at
// 10:01 and one at 11:05, each holding the document its save replaced.
async function savesOverTwoHours({ setClock, backups, dataDir }) {
  setClock('2026-06-15 09:00:00');
  await save('/api/state', '{"v":1}'); // the first save replaces nothing
  await save('/api/state', '{"v":2}');
  assert.equal(await copyText(backups, dataDir, 'farm-2026-06-15-0900.json'), '{"v":1}');

  setClock('2026-06-15 09:40:00');
  await save('/api/state', '{"v":3}');
  await save('/api/account', '{"name":"করিম"}');
  setClock('2026-06-15 10:01:00');
  await save('/api/state', '{"v":4}');
  assert.equal(await copyText(backups, dataDir, 'farm-2026-06-15-1001.json'), '{"v":3}');

  setClock('2026-06-15 11:05:00');
  await save('/api/state', '{"v":5}');
  assert.equal(await copyText(backups, dataDir, 'farm-2026-06-15-1105.json'), '{"v":4}');
  // Neither the save at 9:40 nor the account made a copy, and nothing is left half-done.
  assert.deepEqual(listing(backups), ['farm-2026-06-15-0900.json', 'farm-2026-06-15-1001.json',
    'farm-2026-06-15-1105.json']);
  assert.deepEqual(listing(dataDir).filter((name) => name !== 'access.key'), ['account.json', 'state.json']);
}

// The farm the user built up, and the demo farm a reset stores over it.
const farm = (name) => ({ ...seed(), settings: { ...seed().settings, businessName: name } });

describe('Linux host', { skip: existsSync(FAKETIME) ? false : 'libfaketime is not installed' }, () => {
  let dir;
  let host;
  let clockFile;
  let documents;
  let backups;
  let dataDir;
  const setClock = (when) => writeFileSync(clockFile, `${when}\n`);

  before(async () => {
    dir = tempDir('kavrel-backups-');
    clockFile = join(dir, 'clock');
    setClock('2026-06-15 08:00:00');
    // A Documents folder with a Bengali name, found through user-dirs.dirs as the desktop finds it.
    mkdirSync(join(dir, '.config'));
    writeFileSync(join(dir, '.config', 'user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/নথিপত্র"\n');
    documents = join(dir, 'নথিপত্র');
    mkdirSync(documents);
    backups = join(documents, 'Kavrel Poultry Farm', 'Backups');
    dataDir = join(dir, 'lad', 'Trevano', 'PoultryFarm', 'data');
    host = run(HOST_BINARY, ['--run'], {
      PATH: `${stubBrowsers(dir, join(dir, 'browser.log'))}:${process.env.PATH}`,
      LOCALAPPDATA: join(dir, 'lad'),
      HOME: dir,
      XDG_DATA_HOME: '',
      XDG_CONFIG_HOME: '',
      ...fakeClock(clockFile),
    });
    await waitForHost();
  });

  after(async () => {
    host?.kill();
    await host?.ended;
    await rm(dir, { recursive: true, force: true });
  });

  test('saves over two hours leave one copy an hour of the document each replaced', async () => {
    await savesOverTwoHours({ setClock, backups, dataDir });
    assert.equal(statSync(backups).mode & 0o777, 0o700);
    assert.equal(statSync(join(backups, 'farm-2026-06-15-1105.json')).mode & 0o777, 0o600);
  });

  test('the copy made by a demo reset brings the farm back', async () => {
    setClock('2026-06-15 13:00:00');
    const mine = farm('আমার খামার');
    await save('/api/state', mine);
    await copyText(backups, dataDir, 'farm-2026-06-15-1300.json');
    setClock('2026-06-15 14:30:00');
    await save('/api/state', seed()); // the reset
    const copy = await copyText(backups, dataDir, 'farm-2026-06-15-1430.json');
    assert.deepEqual(JSON.parse(copy), mine);

    await save('/api/state', copy); // what Restore sends
    assert.deepEqual(JSON.parse((await request({ path: '/api/state' })).body), mine);
  });

  test('a clock a year ahead, back and ahead again loses nothing of the farm', async () => {
    // Forty hourly copies of an earlier history, the newest at 8:00 on the day of the tests above.
    const history = Array.from({ length: 40 }, (_, i) => {
      const t = new Date(Date.UTC(2026, 5, 15, 8 - 39 + i));
      const pad = (n) => String(n).padStart(2, '0');
      return `farm-${t.getUTCFullYear()}-${pad(t.getUTCMonth() + 1)}-${pad(t.getUTCDate())}-${pad(t.getUTCHours())}00.json`;
    });
    mkdirSync(backups, { recursive: true });
    for (const name of history) writeFileSync(join(backups, name), JSON.stringify({ copy: name }));
    const steps = [
      ['2027-06-15 15:00:00', 'farm-2027-06-15-1500.json'],
      ['2026-06-15 16:00:00', 'farm-2026-06-15-1600.json'],
      ['2027-06-15 17:00:00', 'farm-2027-06-15-1700.json'],
    ];
    setClock('2026-06-15 08:30:00'); // within the hour of the newest: no copy
    let before = '{"v":"the farm"}';
    await save('/api/state', before);
    await waitFor(() => !listing(dataDir).includes('state.json.prev'), 'the host to look at the copies');
    for (const [i, [when, copy]] of steps.entries()) {
      setClock(when);
      const doc = JSON.stringify({ v: when });
      await save('/api/state', doc);
      assert.equal(await copyText(backups, dataDir, copy), before, `the copy made at ${when}`);
      before = doc;
      const left = listing(backups);
      const lost = history.filter((name) => !left.includes(name));
      assert.ok(lost.length <= 3 * (i + 1), `at ${when} the history lost ${lost.length} copies`);
      assert.deepEqual(lost, history.slice(0, lost.length), `at ${when} only the oldest went`);
      for (const [, made] of steps.slice(0, i + 1)) assert.ok(left.includes(made), `${made} kept at ${when}`);
    }
    assert.equal(String((await request({ path: '/api/state' })).body), before);
  });
});

const hasWine = spawnSync('sh', ['-c', 'command -v wine && command -v wineboot'], { stdio: 'ignore' }).status === 0;
const wineSkip = !hasWine ? 'wine is not installed' : !existsSync(FAKETIME) ? 'libfaketime is not installed' : false;

describe('Windows host under Wine', { skip: wineSkip }, () => {
  let dir;
  let env;
  let clockFile;
  const setClock = (when) => writeFileSync(clockFile, `${when}\n`);

  before(async () => {
    dir = tempDir('kavrel-wine-backups-');
    const prefix = join(dir, 'prefix');
    clockFile = join(dir, 'clock');
    setClock('2026-06-15 08:00:00');
    // HOME as well: Wine may tie the Documents folder to the Linux home's.
    env = { WINEPREFIX: prefix, WINEDEBUG: '-all', WINEDLLOVERRIDES: 'mscoree,mshtml=', HOME: dir };
    const boot = spawnSync('wineboot', ['-i'], { env: { ...process.env, ...env }, stdio: 'ignore', timeout: 180000 });
    assert.equal(boot.status, 0, 'wineboot -i failed');
    // No browser to open: a stand-in Edge that does nothing.
    const edge = join(prefix, 'drive_c', 'Program Files (x86)', 'Microsoft', 'Edge', 'Application');
    mkdirSync(edge, { recursive: true });
    const cc = spawnSync('x86_64-w64-mingw32-gcc', ['-O2', '-mwindows', '-municode', '-o', join(edge, 'msedge.exe'),
      new URL('fake_browser.c', import.meta.url).pathname], { stdio: 'inherit' });
    assert.equal(cc.status, 0, 'the stand-in browser did not build');
    const exe = `Z:${resolve(WINDOWS_HOST).replaceAll('/', '\\')}`;
    run('wine', ['cmd', '/c', `set LOCALAPPDATA=C:\\users\\Public\\lad&& ${exe} --run`], { ...env, ...fakeClock(clockFile) });
    useDataFolder(join(prefix, 'drive_c', 'users', 'Public', 'lad', 'Trevano', 'PoultryFarm', 'data'));
    await waitForHost(60000);
  });

  after(async () => {
    if (!env) return;
    spawnSync('wineserver', ['-k'], { env: { ...process.env, ...env }, stdio: 'ignore' });
    await rm(dir, { recursive: true, force: true });
  });

  test('saves over two hours leave their copies in Documents\\Kavrel Poultry Farm\\Backups', async () => {
    const drive = join(dir, 'prefix', 'drive_c');
    const user = readdirSync(join(drive, 'users')).find((u) => u !== 'Public');
    await savesOverTwoHours({
      setClock,
      backups: join(realpathSync(join(drive, 'users', user, 'Documents')), 'Kavrel Poultry Farm', 'Backups'),
      dataDir: join(drive, 'users', 'Public', 'lad', 'Trevano', 'PoultryFarm', 'data'),
    });
  });
});
