// The Windows executable installing itself under Wine: a copy started from a download folder copies
// itself into the Wine user's local application-data folder, writes its icon, runs the shortcut
// script and hands over to the installed copy, which serves. Fakes record what reaches the world
// outside: System32's powershell.exe (Wine's own is only a stub) and msedge.exe where the host looks
// for Edge, so no window reaches the Linux desktop. A powershell.exe planted beside the downloaded copy
// records too, and must never run.
// Run inside tools/in-private-net: the fixed port belongs to this run alone.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { realpathSync } from 'node:fs';
import { copyFile, mkdir, mkdtemp, readFile, readdir, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { WINDOWS_HOST, heartbeat, request, waitFor } from './support.mjs';

const HOST = WINDOWS_HOST;
const APP_WINDOW_ARGS = '--app=http://127.0.0.1:17852/ --window-size=1280,780 --window-position=90,60 --no-first-run';
const POWERSHELL = 'C:\\windows\\system32\\WindowsPowerShell\\v1.0\\powershell.exe';
const WINDOW_LINE = `"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe" ${APP_WINDOW_ARGS}`;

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




let root, env, launcher, download, powershellLog, plantedLog, edgeLog, installDir, installed, windowsInstallDir;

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

// Runs a program under Wine in the foreground: Wine waits for it and passes its exit status on.
function wine(args) {
  return new Promise((resolve, reject) => {
    const child = spawn('wine', args, { env, cwd: root, stdio: 'ignore' });
    const timer = setTimeout(() => reject(new Error(`wine ${args.join(' ')} did not end`)), 60000);
    child.on('error', reject);
    child.on('exit', (code) => {
      clearTimeout(timer);
      resolve(code);
    });
  });
}

// The script the host hands to PowerShell, for an install folder given as a Windows path.
function shortcutScript(folder) {
  const q = (s) => s.replace(/['\u2018-\u201b]/g, (quote) => quote + quote);
  const p = q(`${folder}\\KavrelPoultryFarm.exe`);
  const i = q(`${folder}\\poultry-app.ico`);
  const shortcut = "$s.TargetPath=$p; $s.WorkingDirectory=(Split-Path $p); $s.IconLocation=$i; $s.Save()";
  return (
    `$ws=New-Object -ComObject WScript.Shell; $p='${p}'; $i='${i}'; ` +
    "$d=[Environment]::GetFolderPath('Desktop'); $s=$ws.CreateShortcut((Join-Path $d 'Kavrel Poultry Farm.lnk')); " +
    `${shortcut}; ` +
    "$m=Join-Path $env:APPDATA 'Microsoft\\Windows\\Start Menu\\Programs\\Trevano'; " +
    'New-Item -ItemType Directory -Force -Path $m | Out-Null; ' +
    "$s=$ws.CreateShortcut((Join-Path $m 'Kavrel Poultry Farm.lnk')); " +
    shortcut
  );
}

before(async () => {
  root = await mkdtemp(path.join(tmpdir(), 'kavrel-wine-install-'));
  const prefix = path.join(root, 'wpfx');
  // HOME as well: Wine may tie the Documents folder, where backups go, to the Linux home's.
  env = { ...process.env, HOME: root, WINEPREFIX: prefix, WINEDEBUG: '-all', WINEDLLOVERRIDES: 'mscoree,mshtml=', LANG: 'C.UTF-8' };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;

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

  download = path.join(root, 'Downloads', 'KavrelPoultryFarm.exe');
  await mkdir(path.dirname(download));
  await copyFile(HOST, download);
  await copyFile(recorder, path.join(root, 'Downloads', 'powershell.exe'));
  plantedLog = path.join(root, 'Downloads', 'powershell.exe.log');
  const powershellDir = path.join(prefix, 'drive_c', 'windows', 'system32', 'WindowsPowerShell', 'v1.0');
  await copyFile(recorder, path.join(powershellDir, 'powershell.exe'));
  powershellLog = path.join(powershellDir, 'powershell.exe.log');
  const edgeDir = path.join(prefix, 'drive_c', 'Program Files (x86)', 'Microsoft', 'Edge', 'Application');
  await mkdir(edgeDir, { recursive: true });
  await copyFile(recorder, path.join(edgeDir, 'msedge.exe'));
  edgeLog = path.join(edgeDir, 'msedge.exe.log');
});

after(async () => {
  if (env) spawnSync('wineserver', ['-k'], { env, stdio: 'ignore', timeout: 30000 });
  await rm(root, { recursive: true, force: true });
});

test('a copy started from a download folder installs, runs the shortcut script and hands over', async () => {
  assert.equal(await wine([download]), 0);

  assert.deepEqual(await readFile(installed), await readFile(HOST));
  const ico = await readFile(path.join(installDir, 'poultry-app.ico'));
  assert.equal(ico.readUInt32LE(0), 0x10000, 'an icon file');
  assert.deepEqual(
    (await readdir(installDir)).filter((f) => f.endsWith('.new') || f.endsWith('.tmp')),
    [],
  );

  const folder = windowsInstallDir;
  const scripts = await runs(powershellLog);
  assert.equal(scripts.length, 1);
  assert.equal(scripts[0].line, `"${POWERSHELL}" -NoProfile -ExecutionPolicy Bypass -Command "${shortcutScript(folder)}"`);
  assert.deepEqual(await runs(plantedLog), [], 'the powershell.exe beside the download never ran');

  // The installed copy serves; it runs in its own folder, so the window it opens starts there too.
  await waitFor(heartbeat, 'the installed copy to answer the heartbeat', 20000);
  const windows = await waitFor(async () => ((await runs(edgeLog)).length ? runs(edgeLog) : null), 'a window', 20000);
  assert.deepEqual(windows, [
    {
      line: WINDOW_LINE,
      cwd: folder,
    },
  ]);
});

test('a copy started while the installed one runs cannot replace it and opens a window onto it', async () => {
  const before = (await runs(edgeLog)).length;
  const old = await readFile(installed);
  // A different build, so that a copy put in place would show.
  await writeFile(download, Buffer.concat([await readFile(HOST), Buffer.from('another build')]));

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
  assert.equal(windows.at(-1).line, WINDOW_LINE);
  // A shortcut script comes before the window and is waited for: had it run, it would show by now.
  assert.equal((await runs(powershellLog)).length, 1, 'no shortcut rewritten');
  assert.ok(await heartbeat());
});

test('a user folder with single quotes and Bengali letters installs with the quotes doubled', async () => {
  const local = "C:\\users\\Public\\O'Brien রানা’s";
  const folder = `${local}\\Trevano\\PoultryFarm`;
  const unixFolder = path.join(env.WINEPREFIX, 'drive_c', 'users', 'Public', "O'Brien রানা’s", 'Trevano', 'PoultryFarm');
  await copyFile(HOST, download);
  const before = (await runs(powershellLog)).length;

  // Wine fills LOCALAPPDATA itself; cmd sets it for the one program it starts.
  const dosDownload = `Z:${download.replaceAll('/', '\\')}`;
  assert.equal(await wine(['cmd', '/c', `set LOCALAPPDATA=${local}&& ${dosDownload}`]), 0);
  // cmd need not wait for a windowless program: wait for the script instead.
  const scripts = await waitFor(async () => {
    const r = await runs(powershellLog);
    return r.length > before ? r : null;
  }, 'the shortcut script', 20000);

  assert.deepEqual(await readFile(path.join(unixFolder, 'KavrelPoultryFarm.exe')), await readFile(HOST));
  assert.ok((await stat(path.join(unixFolder, 'poultry-app.ico'))).size > 0);
  assert.equal(scripts.length, before + 1);
  assert.ok(scripts.at(-1).line.endsWith(`-Command "${shortcutScript(folder)}"`), scripts.at(-1).line);
  assert.ok(scripts.at(-1).line.includes("$p='C:\\users\\Public\\O''Brien রানা’’s\\Trevano"));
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

  for (const farm of ['{"farm":"প্রথম"}', '{"farm":"দ্বিতীয়"}']) {
    const saved = await request({ method: 'POST', path: '/api/state', body: farm, headers: { 'content-type': 'application/json' } });
    assert.equal(saved.status, 200);
  }
  assert.equal(await readFile(path.join(bengaliRoot, 'data', 'state.json'), 'utf8'), '{"farm":"দ্বিতীয়"}');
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
  assert.equal((await request({ path: '/api/state' })).body.toString(), '{"farm":"দ্বিতীয়"}');
});
