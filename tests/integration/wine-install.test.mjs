// The Windows executable installing itself under Wine: a copy started from a download folder copies
// itself into the Wine user's local application-data folder, writes its icon, saves its two Shell
// shortcuts and its entry in the list of installed programs, and hands over to the installed copy,
// which serves. A recorder stands in for msedge.exe where the host looks for Edge, so no window reaches
// the Linux desktop.
// Run inside tools/in-private-net: the fixed port belongs to this run alone.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { realpathSync } from 'node:fs';
import { copyFile, mkdir, mkdtemp, readFile, readdir, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { readShortcut } from './lnk.mjs';
import { WINDOWS_HOST, heartbeat, request, runToEnd, useDataFolder, waitFor, wineDesktopEnv } from './support.mjs';

const HOST = WINDOWS_HOST;
const APP_WINDOW_ARGS = '--app=http://127.0.0.1:17852/ --window-size=1280,780 --window-position=90,60 --no-first-run';
const WINDOW_LINE = `"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe" ${APP_WINDOW_ARGS}`;
const UNINSTALL_KEY = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KavrelPoultryFarm';
const LINK_NAME = 'Kavrel Poultry Farm.lnk';
// A window's line with its one-time code taken out, once the code is seen to be there.
const codeless = (line) => {
  assert.match(line, /--app=http:\/\/127\.0\.0\.1:17852\/open\?code=[0-9a-f]{64} /);
  return line.replace(/open\?code=[0-9a-f]{64} /, ' ');
};

// A windowless program that appends its command line and working folder to "<its own path>.log".
const RECORDER = String.raw`
#include <windows.h>
#include <string>
static std::string utf8(const wchar_t* w, int n) {
  int size = WideCharToMultiByte(CP_UTF8, 0, w, n, nullptr, 0, nullptr, nullptr);
  std::string s(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, n, s.data(), size, nullptr, nullptr);
  return s;
}
int wmain() {
  static wchar_t exe[32768], cwd[32768];
  DWORD n = GetModuleFileNameW(nullptr, exe, 32768);
  std::wstring log = std::wstring(exe, n) + L".log";
  DWORD m = GetCurrentDirectoryW(32768, cwd);
  const wchar_t* line = GetCommandLineW();
  std::string record = utf8(line, lstrlenW(line)) + '\0' + utf8(cwd, m) + '\0' + '\n';
  HANDLE h = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
  DWORD written;
  WriteFile(h, record.data(), (DWORD)record.size(), &written, nullptr);
  CloseHandle(h);
  return 0;
}
`;




let root, env, launcher, download, edgeLog, installDir, installed, windowsInstallDir, desktopLink, menuLink;

// The runs a recorder saw, each as { line, cwd }. A record still being written has no end mark yet
// and is left out.
async function runs(log) {
  let text = '';
  try {
    text = await readFile(log, 'utf8');
  } catch (e) {
    if (e.code !== 'ENOENT') throw e;
  }
  return text
    .split('\0\n')
    .slice(0, -1)
    .map((r) => {
      const [line, cwd] = r.split('\0');
      return { line, cwd };
    });
}

// The values of the program's uninstall entry, as Wine's reg.exe lists them: name → [type, value].
function uninstallEntry() {
  const listed = spawnSync('wine', ['reg', 'query', UNINSTALL_KEY], { env, encoding: 'utf8', timeout: 60000 });
  if (listed.status !== 0) return null;
  const values = {};
  for (const line of listed.stdout.split(/\r?\n/)) {
    const m = /^\s+(\S+)\s+(REG_\w+)\s+(.*)$/.exec(line);
    if (m) values[m[1]] = [m[2], m[3]];
  }
  return values;
}

// The text values of the uninstall entry as reg.exe exports them: a UTF-16 file, so letters outside the
// console's code page (which `reg query` prints as "?") come through whole.
async function exportedEntryTexts() {
  const file = path.join(root, 'entry.reg');
  const exported = spawnSync('wine', ['reg', 'export', UNINSTALL_KEY, `Z:${file.replaceAll('/', '\\')}`, '/y'], {
    env,
    stdio: 'ignore',
    timeout: 60000,
  });
  if (exported.status !== 0) return null;
  const values = {};
  for (const line of (await readFile(file, 'utf16le')).split(/\r?\n/)) {
    const m = /^"([^"]+)"="((?:[^"\\]|\\.)*)"$/.exec(line);
    if (m) values[m[1]] = m[2].replace(/\\(.)/g, '$1');
  }
  return values;
}

// What a Shell shortcut starts, from its file.
async function shortcut(file) {
  return readShortcut(await readFile(file));
}

// Runs a program under Wine in the foreground: Wine waits for it and passes its exit status on.
const wine = async (args) => (await runToEnd('wine', args, { env, cwd: root })).code;

before(async () => {
  root = await mkdtemp(path.join(tmpdir(), 'kavrel-wine-install-'));
  const prefix = path.join(root, 'wpfx');
  env = wineDesktopEnv(prefix, root);

  const recorder = path.join(root, 'recorder.exe');
  await writeFile(path.join(root, 'recorder.cc'), RECORDER);
  const built = spawnSync(
    'x86_64-w64-mingw32-g++-posix',
    ['-O1', '-static', '-mwindows', '-municode', path.join(root, 'recorder.cc'), '-o', recorder],
    { stdio: 'inherit' },
  );
  assert.equal(built.status, 0, 'the recorder builds');
  launcher = path.join(root, 'launcher.exe');
  const launcherBuilt = spawnSync(
    'x86_64-w64-mingw32-gcc',
    ['-O1', '-municode', new URL('bengali_launcher.c', import.meta.url).pathname, '-o', launcher],
    { stdio: 'inherit' },
  );
  assert.equal(launcherBuilt.status, 0, 'the launcher builds');

  assert.equal(spawnSync('wineboot', ['-i'], { env, stdio: 'ignore', timeout: 120000 }).status, 0, 'wineboot');
  const users = (await readdir(path.join(prefix, 'drive_c', 'users'))).filter((u) => u !== 'Public');
  assert.equal(users.length, 1);
  installDir = path.join(prefix, 'drive_c', 'users', users[0], 'AppData', 'Local', 'Trevano', 'PoultryFarm');
  installed = path.join(installDir, 'KavrelPoultryFarm.exe');
  windowsInstallDir = `C:\\users\\${users[0]}\\AppData\\Local\\Trevano\\PoultryFarm`;
  const profile = path.join(prefix, 'drive_c', 'users', users[0]);
  desktopLink = path.join(profile, 'Desktop', LINK_NAME);
  menuLink = path.join(profile, 'AppData', 'Roaming', 'Microsoft', 'Windows', 'Start Menu', 'Programs', 'Trevano', LINK_NAME);

  download = path.join(root, 'Downloads', 'KavrelPoultryFarm.exe');
  await mkdir(path.dirname(download));
  await copyFile(HOST, download);
  const edgeDir = path.join(prefix, 'drive_c', 'Program Files (x86)', 'Microsoft', 'Edge', 'Application');
  await mkdir(edgeDir, { recursive: true });
  await copyFile(recorder, path.join(edgeDir, 'msedge.exe'));
  edgeLog = path.join(edgeDir, 'msedge.exe.log');
});

after(async () => {
  if (env) spawnSync('wineserver', ['-k'], { env, stdio: 'ignore', timeout: 30000 });
  await rm(root, { recursive: true, force: true });
});

// The date as YYYYMMDD on the local clock, which Wine shares.
const localDate = (d = new Date()) =>
  `${d.getFullYear()}${String(d.getMonth() + 1).padStart(2, '0')}${String(d.getDate()).padStart(2, '0')}`;

// What both shortcuts start for a program installed in `folder` (a Windows path).
const shortcutTo = (folder) => ({
  target: `${folder}\\KavrelPoultryFarm.exe`,
  workingDir: folder,
  arguments: '',
  iconLocation: `${folder}\\poultry-app.ico`,
  iconIndex: 0,
});

test('a copy started from a download folder installs, saves its shortcuts and its uninstall entry, and hands over', async () => {
  const dayBefore = localDate();
  assert.equal(await wine([download]), 0);
  const dayAfter = localDate();

  assert.deepEqual(await readFile(installed), await readFile(HOST));
  const ico = await readFile(path.join(installDir, 'poultry-app.ico'));
  assert.equal(ico.readUInt32LE(0), 0x10000, 'an icon file');
  assert.deepEqual(
    (await readdir(installDir)).filter((f) => f.endsWith('.new') || f.endsWith('.tmp')),
    [],
  );

  // Both shortcuts are saved before the hand-over, by the copy that installed.
  const folder = windowsInstallDir;
  for (const link of [desktopLink, menuLink]) {
    const { target, workingDir, arguments: args, iconLocation, iconIndex } = await shortcut(link);
    assert.deepEqual({ target, workingDir, arguments: args, iconLocation, iconIndex }, shortcutTo(folder), link);
  }

  // The installed copy serves; it runs in its own folder, so the window it opens starts there too.
  await waitFor(heartbeat, 'the installed copy to answer the heartbeat', 20000);
  const windows = await waitFor(async () => ((await runs(edgeLog)).length ? runs(edgeLog) : null), 'a window', 20000);
  assert.deepEqual(windows.map(({ line, cwd }) => ({ line: codeless(line), cwd })), [
    {
      line: WINDOW_LINE,
      cwd: folder,
    },
  ]);

  const version = (await fetch('http://127.0.0.1:17852/api/heartbeat', { method: 'POST' })).headers.get('X-Kavrel-Version');
  const entry = uninstallEntry();
  assert.ok(entry, 'the uninstall entry is there');
  assert.ok([dayBefore, dayAfter].includes(entry.InstallDate?.[1]), `install date ${entry.InstallDate}`);
  delete entry.InstallDate;
  const kb = Math.ceil(((await stat(installed)).size + ico.length) / 1024);
  assert.deepEqual(entry, {
    DisplayName: ['REG_SZ', 'Kavrel Poultry Farm'],
    DisplayVersion: ['REG_SZ', version],
    Publisher: ['REG_SZ', 'Trevano'],
    DisplayIcon: ['REG_SZ', `${folder}\\KavrelPoultryFarm.exe,0`],
    InstallLocation: ['REG_SZ', folder],
    EstimatedSize: ['REG_DWORD', `0x${kb.toString(16)}`],
    NoModify: ['REG_DWORD', '0x1'],
    NoRepair: ['REG_DWORD', '0x1'],
    UninstallString: ['REG_SZ', `"${folder}\\KavrelPoultryFarm.exe" --uninstall`],
    QuietUninstallString: ['REG_SZ', `"${folder}\\KavrelPoultryFarm.exe" --uninstall --quiet`],
  });
});

test('a copy started while the installed one runs cannot replace it and opens a window onto it', async () => {
  const before = (await runs(edgeLog)).length;
  const old = await readFile(installed);
  // A different build, so that a copy put in place would show.
  await writeFile(download, Buffer.concat([await readFile(HOST), Buffer.from('another build')]));
  // Removed by hand: only a copy that installs saves it again.
  await rm(menuLink);

  assert.equal(await wine([download]), 0);
  assert.deepEqual(await readFile(installed), old);
  assert.deepEqual(
    (await readdir(installDir)).filter((f) => f.endsWith('.new') || f.endsWith('.tmp')),
    [],
    'nothing of the refused copy is left',
  );
  // The window is started without waiting for it, so its line may land after the copy has ended.
  const windows = await waitFor(async () => {
    const r = await runs(edgeLog);
    return r.length > before ? r : null;
  }, 'the window of the second copy', 20000);
  assert.equal(windows.length, before + 1);
  assert.equal(codeless(windows.at(-1).line), WINDOW_LINE);
  // Shortcuts are saved before anything else happens after a copy: had they been, they would show by now.
  await assert.rejects(stat(menuLink), { code: 'ENOENT' }, 'no shortcut saved again');
  assert.ok(await heartbeat());
});

test('a user folder with single quotes and Bengali letters gets shortcuts and an entry that point into it', async () => {
  const local = "C:\\users\\Public\\O'Brien রানা’s";
  const folder = `${local}\\Trevano\\PoultryFarm`;
  const unixFolder = path.join(env.WINEPREFIX, 'drive_c', 'users', 'Public', "O'Brien রানা’s", 'Trevano', 'PoultryFarm');
  await copyFile(HOST, download);

  // Wine fills LOCALAPPDATA itself; cmd sets it for the one program it starts.
  const dosDownload = `Z:${download.replaceAll('/', '\\')}`;
  assert.equal(await wine(['cmd', '/c', `set LOCALAPPDATA=${local}&& ${dosDownload}`]), 0);
  // cmd need not wait for a windowless program: wait for the entry, written last after the copy, instead.
  const entry = await waitFor(async () => {
    const texts = await exportedEntryTexts();
    return texts?.InstallLocation === folder && texts;
  }, 'the uninstall entry of the new folder', 30000);
  assert.equal(entry.DisplayIcon, `${folder}\\KavrelPoultryFarm.exe,0`);
  assert.equal(entry.UninstallString, `"${folder}\\KavrelPoultryFarm.exe" --uninstall`);

  assert.deepEqual(await readFile(path.join(unixFolder, 'KavrelPoultryFarm.exe')), await readFile(HOST));
  assert.ok((await stat(path.join(unixFolder, 'poultry-app.ico'))).size > 0);
  for (const link of [desktopLink, menuLink]) {
    const { target, workingDir, arguments: args, iconLocation, iconIndex } = await shortcut(link);
    // The target in the link's narrow form too: the manifest's UTF-8 code page keeps the Bengali letters.
    assert.deepEqual({ target, workingDir, arguments: args, iconLocation, iconIndex }, shortcutTo(folder), link);
  }
});

// A Windows user whose name is Bengali, with a blank in it: the local application-data folder holds
// both. The launcher sets LOCALAPPDATA through the wide-character API for the copy it starts.
test('a user folder named in Bengali installs, saves, keeps a backup copy and takes a second start', async () => {
  spawnSync('wineserver', ['-k'], { env, stdio: 'ignore', timeout: 30000 });  // ends the copy that serves
  await waitFor(async () => !(await heartbeat()), 'the serving copy to end', 20000);
  const users = path.join(env.WINEPREFIX, 'drive_c', 'users');
  const bengaliRoot = path.join(users, 'Public', 'রহিম উদ্দিন', 'AppData', 'Local', 'Trevano', 'PoultryFarm');
  const bengaliInstalled = path.join(bengaliRoot, 'KavrelPoultryFarm.exe');
  await copyFile(HOST, download);
  const before = (await runs(edgeLog)).length;

  assert.equal(await wine([launcher, `Z:${download.replaceAll('/', '\\')}`]), 0);
  assert.deepEqual(await readFile(bengaliInstalled), await readFile(HOST));
  await waitFor(heartbeat, 'the copy installed in the Bengali folder to serve', 20000);

  useDataFolder(path.join(bengaliRoot, 'data'));
  for (const farm of ['{"farm":"প্রথম"}', '{"farm":"দ্বিতীয়"}']) {
    const saved = await request({ method: 'POST', path: '/api/state', body: farm, headers: { 'content-type': 'application/json' } });
    assert.equal(saved.status, 200);
  }
  assert.equal(await readFile(path.join(bengaliRoot, 'data', 'state.json'), 'utf8'), '{"farm":"দ্বিতীয়"}');
  const user = (await readdir(users)).find((u) => u !== 'Public');
  const backups = path.join(realpathSync(path.join(users, user, 'Documents')), 'Kavrel Poultry Farm', 'Backups');
  const copies = await waitFor(async () => {
    const names = (await readdir(backups).catch(() => [])).filter((n) => /^farm-.*\.json$/.test(n));
    return names.length ? names : null;
  }, 'a backup copy', 20000);
  assert.equal(await readFile(path.join(backups, copies[0]), 'utf8'), '{"farm":"প্রথম"}');

  // The second start is the installed copy itself: it finds the port taken and opens one more window.
  const windowsBengaliInstalled = 'C:\\users\\Public\\রহিম উদ্দিন\\AppData\\Local\\Trevano\\PoultryFarm\\KavrelPoultryFarm.exe';
  assert.equal(await wine([launcher, windowsBengaliInstalled]), 0);
  await waitFor(async () => (await runs(edgeLog)).length >= before + 2, 'a window for each start', 20000);
  assert.equal((await request({ path: '/api/state' })).body.toString(), '{"farm":"দ্বিতীয়"}');
});
