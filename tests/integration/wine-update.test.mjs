// Updating and removing the Windows executable under Wine, where a running program's file can be neither
// replaced nor deleted, as on Windows: a newer copy started while an older one serves takes over, an older
// copy leaves the newer one installed, and --uninstall (what "Apps & features" runs) removes the program,
// and the copy it removes it from, and keeps the farm. Two builds of different versions:
// KAVREL_WINDOWS_NEXT_HOST is the newer one. Run inside tools/in-private-net.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFile, mkdir, mkdtemp, readFile, readdir, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  WINDOWS_HOST,
  WINDOWS_NEXT_HOST,
  lineCount,
  ownerDocument,
  runToEnd,
  servingVersion,
  useDataFolder,
  waitFor,
  wineDesktopEnv,
} from './support.mjs';

const UNINSTALL_KEY = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KavrelPoultryFarm';
const LINK_NAME = 'Kavrel Poultry Farm.lnk';
const hasWine = spawnSync('sh', ['-c', 'command -v wine && command -v wineboot'], { stdio: 'ignore' }).status === 0;
const skip = (!hasWine && 'wine is not installed') || (!WINDOWS_NEXT_HOST && 'no second Windows build (KAVREL_WINDOWS_NEXT_HOST)');

let root, env, user, installDir, installed, dataDir, tempDir, edgeLog, desktopLink, menuFolder;

// Runs a program under Wine in the foreground; Wine passes its exit status on.
const wine = async (args) => (await runToEnd('wine', args, { env, cwd: root, timeoutMs: 90000 })).code;
const windows = () => lineCount(edgeLog);

const hasUninstallEntry = () =>
  spawnSync('wine', ['reg', 'query', UNINSTALL_KEY], { env, stdio: 'ignore', timeout: 60000 }).status === 0;
const isThere = (file) => stat(file).then(() => true, () => false);

const leftovers = async () => (await readdir(installDir)).filter((f) => f.endsWith('.new') || f.endsWith('.tmp'));
const copiesInTemp = async () =>
  (await readdir(tempDir).catch(() => [])).filter((f) => f.startsWith('KavrelPoultryFarm'));

before(async () => {
  if (skip) return;
  root = await mkdtemp(path.join(tmpdir(), 'kavrel-wine-update-'));
  const prefix = path.join(root, 'wpfx');
  env = wineDesktopEnv(prefix, root);
  assert.equal(spawnSync('wineboot', ['-i'], { env, stdio: 'ignore', timeout: 180000 }).status, 0, 'wineboot');
  [user] = (await readdir(path.join(prefix, 'drive_c', 'users'))).filter((u) => u !== 'Public');
  installDir = path.join(prefix, 'drive_c', 'users', user, 'AppData', 'Local', 'Trevano', 'PoultryFarm');
  installed = path.join(installDir, 'KavrelPoultryFarm.exe');
  dataDir = path.join(installDir, 'data');
  useDataFolder(dataDir);
  tempDir = path.join(prefix, 'drive_c', 'users', user, 'Temp');  // Wine's TEMP
  const profile = path.join(prefix, 'drive_c', 'users', user);
  desktopLink = path.join(profile, 'Desktop', LINK_NAME);
  menuFolder = path.join(profile, 'AppData', 'Roaming', 'Microsoft', 'Windows', 'Start Menu', 'Programs', 'Trevano');

  // A stand-in where the host looks for Edge, so no window reaches the Linux desktop.
  const edgeDir = path.join(prefix, 'drive_c', 'Program Files (x86)', 'Microsoft', 'Edge', 'Application');
  await mkdir(edgeDir, { recursive: true });
  const built = spawnSync(
    'x86_64-w64-mingw32-gcc',
    ['-O2', '-mwindows', '-municode', '-o', path.join(edgeDir, 'msedge.exe'),
      new URL('fake_browser.c', import.meta.url).pathname],
    { stdio: 'inherit' },
  );
  assert.equal(built.status, 0, 'the stand-in browser builds');
  edgeLog = path.join(edgeDir, 'msedge.exe.log');

  await mkdir(path.join(root, 'Downloads'));
  await copyFile(WINDOWS_HOST, path.join(root, 'Downloads', 'old.exe'));
  await copyFile(WINDOWS_NEXT_HOST, path.join(root, 'Downloads', 'new.exe'));
});

after(async () => {
  if (skip) return;
  spawnSync('wineserver', ['-k'], { env, stdio: 'ignore', timeout: 30000 });
  await rm(root, { recursive: true, force: true });
});

const FARM = JSON.stringify({ version: 1, settings: { farmName: 'রহিম পোল্ট্রি' } });
const ACCOUNT = JSON.stringify({ name: 'রহিম', mobile: '01700000000', salt: 's', hash: 'h' });

test('a newer copy takes over from the older one serving, whose program file it replaces', { skip }, async () => {
  assert.equal(await wine([path.join(root, 'Downloads', 'old.exe')]), 0);
  const oldVersion = await waitFor(servingVersion, 'the old version to serve', 30000);
  await ownerDocument('state', FARM);
  await ownerDocument('account', ACCOUNT);

  const before = await windows();
  assert.equal(await wine([path.join(root, 'Downloads', 'new.exe')]), 0);
  const newVersion = await waitFor(async () => {
    const v = await servingVersion();
    return v && v !== oldVersion && v;
  }, 'the new version to serve', 30000);
  assert.ok(newVersion.localeCompare(oldVersion, undefined, { numeric: true }) > 0, `${newVersion} > ${oldVersion}`);
  assert.deepEqual(await readFile(installed), await readFile(WINDOWS_NEXT_HOST));
  assert.equal(await ownerDocument('state'), FARM);
  assert.equal(await ownerDocument('account'), ACCOUNT);
  assert.deepEqual(await leftovers(), []);
  await waitFor(async () => (await windows()) > before, 'the window of the new version', 20000);
});

test('an older copy opens a window onto the newer one and replaces nothing', { skip }, async () => {
  const newVersion = await servingVersion();
  const before = await windows();
  assert.equal(await wine([path.join(root, 'Downloads', 'old.exe')]), 0);
  await waitFor(async () => (await windows()) > before, 'a window onto the newer host', 20000);
  assert.equal(await servingVersion(), newVersion);
  assert.deepEqual(await readFile(installed), await readFile(WINDOWS_NEXT_HOST));
  assert.deepEqual(await leftovers(), []);
});

test('--uninstall removes the program, its shortcuts, its entry and its removing copy, and keeps the farm', { skip }, async () => {
  for (const made of [desktopLink, path.join(menuFolder, LINK_NAME)]) assert.ok(await isThere(made), made);
  assert.ok(hasUninstallEntry(), 'the entry an install wrote');
  // As "Apps & features" runs it: the installed program by its Windows path.
  const program = `C:\\users\\${user}\\AppData\\Local\\Trevano\\PoultryFarm\\KavrelPoultryFarm.exe`;
  assert.equal(await wine([program, '--uninstall', '--quiet']), 0);
  // The installed program hands the removal to a copy in the temporary folder and ends; that copy
  // removes the program once it has ended, and its own file goes when it ends.
  await waitFor(async () => (await readdir(installDir)).length === 1, 'the program files to go', 30000);
  assert.deepEqual(await readdir(installDir), ['data']);
  assert.equal(await servingVersion(), null);
  assert.deepEqual((await readdir(dataDir)).sort(), ['access.key', 'account.json', 'state.json']);
  await waitFor(async () => (await copiesInTemp()).length === 0, 'the removing copy to vanish', 30000);
  // The Start menu's folder "Trevano" goes with its shortcut.
  for (const gone of [desktopLink, menuFolder]) assert.equal(await isThere(gone), false, gone);
  assert.equal(hasUninstallEntry(), false, 'the entry is gone from "Apps & features"');

  assert.equal(await wine([path.join(root, 'Downloads', 'old.exe')]), 0);
  await waitFor(servingVersion, 'the new install to serve', 30000);
  assert.equal(await ownerDocument('state'), FARM);
  assert.equal(await ownerDocument('account'), ACCOUNT);
});
