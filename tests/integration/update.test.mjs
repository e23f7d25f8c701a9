// Updating and removing the real Linux executable: a newer copy started while an older one serves takes
// over (the old host steps down, the new program takes its place and serves the same farm), an older copy
// leaves a newer one as it is, and --uninstall removes the program and keeps the farm, so that a new
// install opens it again. Two builds of different versions: KAVREL_NEXT_HOST is the newer one.
// Run inside tools/in-private-net: the fixed port belongs to this run alone.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { access, chmod, copyFile, mkdir, mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  HOST_BINARY,
  NEXT_HOST,
  lineCount,
  ownerDocument,
  processesOf,
  runToEnd,
  servingVersion,
  useDataFolder,
  waitFor,
} from './support.mjs';

const ORIGIN = 'http://127.0.0.1:17852';
const skip = !NEXT_HOST && 'no second build of another version (KAVREL_NEXT_HOST)';

let root, home, downloads, installDir, installed, dataDir, backupDir, stubLog, env;

const exists = (p) =>
  access(p).then(
    () => true,
    () => false,
  );

const windows = () => lineCount(stubLog);
const run = (program, args = []) => runToEnd(program, args, { env, cwd: root });

async function leftovers() {
  return (await readdir(installDir)).filter((f) => f.endsWith('.new') || f.endsWith('.tmp'));
}

before(async () => {
  root = await mkdtemp(path.join(tmpdir(), 'kavrel-update-'));
  home = path.join(root, 'রানা home');
  downloads = path.join(root, 'Downloads');
  installDir = path.join(home, '.local', 'share', 'Trevano', 'PoultryFarm');
  installed = path.join(installDir, 'KavrelPoultryFarm');
  dataDir = path.join(installDir, 'data');
  useDataFolder(dataDir);
  backupDir = path.join(home, 'Documents', 'Kavrel Poultry Farm', 'Backups');
  stubLog = path.join(root, 'windows');
  await mkdir(path.join(home, 'Desktop'), { recursive: true });
  await mkdir(path.join(home, 'Documents'), { recursive: true });
  await mkdir(downloads, { recursive: true });
  const stubDir = path.join(root, 'stub-bin');
  await mkdir(stubDir);
  for (const name of ['microsoft-edge', 'google-chrome', 'chromium', 'xdg-open']) {
    await writeFile(path.join(stubDir, name), `#!/bin/sh\necho "$*" >> '${stubLog}'\n`, { mode: 0o755 });
  }
  env = { HOME: home, PATH: `${stubDir}:/usr/bin:/bin`, LANG: 'C.UTF-8' };
});

after(async () => {
  for (const { pid } of await processesOf(installed)) process.kill(pid, 'SIGKILL');
  await rm(root, { recursive: true, force: true });
});

// A copy of `build` in the download folder, as a user's browser saves it.
async function download(build, name) {
  const file = path.join(downloads, name);
  await copyFile(build, file);
  await chmod(file, 0o755);
  return file;
}

const FARM = JSON.stringify({ version: 1, settings: { farmName: 'রহিম পোল্ট্রি' } });
const ACCOUNT = JSON.stringify({ name: 'রহিম', mobile: '01700000000', salt: 's', hash: 'h' });

test('a newer copy takes over from the older one serving, and the farm and the account stay', { skip }, async () => {
  assert.deepEqual(await run(await download(HOST_BINARY, 'old')), { code: 0, signal: null });
  const oldVersion = await waitFor(servingVersion, 'the old version to serve');
  await ownerDocument('state', FARM);
  await ownerDocument('account', ACCOUNT);
  await ownerDocument('state', FARM.replace('রহিম', 'করিম'));  // the save that keeps the first backup copy
  const [{ pid: oldPid }] = await processesOf(installed);

  // Nothing but the user's key stops the host.
  for (const headers of [{}, { 'X-Kavrel-Key': 'f'.repeat(64) }]) {
    const refused = await fetch(`${ORIGIN}/api/step-down`, { method: 'POST', headers });
    assert.equal(refused.status, 403);
  }
  assert.equal(await servingVersion(), oldVersion);

  const before = await windows();
  assert.deepEqual(await run(await download(NEXT_HOST, 'new')), { code: 0, signal: null });
  const newVersion = await waitFor(async () => {
    const v = await servingVersion();
    return v && v !== oldVersion && v;
  }, 'the new version to serve', 30000);
  assert.ok(newVersion.localeCompare(oldVersion, undefined, { numeric: true }) > 0, `${newVersion} > ${oldVersion}`);
  assert.deepEqual(await readFile(installed), await readFile(NEXT_HOST));
  assert.ok(!(await processesOf(installed)).some((p) => p.pid === oldPid), 'the old host ended');
  assert.equal(await ownerDocument('state'), FARM.replace('রহিম', 'করিম'));
  assert.equal(await ownerDocument('account'), ACCOUNT);
  assert.deepEqual(await leftovers(), []);
  await waitFor(async () => (await windows()) > before, 'the window of the new version');
});

test('an older copy leaves the newer one installed, serving or not', { skip }, async () => {
  const newer = await readFile(installed);
  const newVersion = await servingVersion();
  const old = path.join(downloads, 'old');

  let before = await windows();
  const [{ pid }] = await processesOf(installed);
  assert.deepEqual(await run(old), { code: 0, signal: null });
  await waitFor(async () => (await windows()) > before, 'a window onto the newer host');
  assert.deepEqual((await processesOf(installed)).map((p) => p.pid), [pid]);

  process.kill(pid, 'SIGKILL');
  await waitFor(async () => !(await servingVersion()), 'the host to end');
  before = await windows();
  assert.deepEqual(await run(old), { code: 0, signal: null });
  assert.equal(await waitFor(servingVersion, 'the installed newer version to serve'), newVersion);
  assert.deepEqual(await readFile(installed), newer);
  assert.deepEqual(await leftovers(), []);
  await waitFor(async () => (await windows()) > before, 'its window');
});

test('--uninstall removes the program and keeps the farm; a new install opens it again', { skip }, async () => {
  const farm = await ownerDocument('state');
  const entries = [
    path.join(home, 'Desktop', 'Kavrel Poultry Farm.desktop'),
    path.join(home, '.local', 'share', 'applications', 'Kavrel Poultry Farm.desktop'),
  ];
  for (const entry of entries) assert.ok(await exists(entry), entry);
  const backups = await readdir(backupDir);
  assert.ok(backups.length > 0, 'a backup copy to keep');

  assert.deepEqual(await run(installed, ['--uninstall', '--quiet']), { code: 0, signal: null });
  assert.equal(await servingVersion(), null, 'the host stepped down');
  assert.deepEqual(await readdir(installDir), ['data']);
  assert.deepEqual((await readdir(dataDir)).sort(), ['access.key', 'account.json', 'state.json']);
  for (const entry of entries) assert.ok(!(await exists(entry)), entry);
  assert.deepEqual(await readdir(backupDir), backups);

  assert.deepEqual(await run(path.join(downloads, 'old')), { code: 0, signal: null });
  await waitFor(servingVersion, 'the new install to serve');
  assert.equal(await ownerDocument('state'), farm);
});
