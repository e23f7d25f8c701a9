// Which DLLs the Windows executable makes Windows load before its own code runs. Windows takes the
// DLLs on its list of known DLLs from System32 always; any other DLL the executable imports is looked
// for beside it first, so one planted there (in Downloads, beside the copy the user started) would run
// before wmain. Under Wine, a stand-in MSWSOCK.dll planted beside the started copy, which Wine is told
// to prefer to its own as Windows would, must never load. Run inside tools/in-private-net.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { WINDOWS_HOST, request, run, tempDir, waitFor } from './support.mjs';
import { peImports } from './pe.mjs';

const EXE = resolve(WINDOWS_HOST);
const CC = 'x86_64-w64-mingw32-gcc';

// The known DLLs of Windows 10 and 11 (the registry's Session Manager\KnownDLLs, 32-bit emulation left
// out), and ntdll.dll, which the kernel maps into every process.
const ALWAYS_FROM_SYSTEM32 = new Set([
  'advapi32.dll', 'clbcatq.dll', 'combase.dll', 'comdlg32.dll', 'coml2.dll', 'difxapi.dll', 'gdi32.dll',
  'gdiplus.dll', 'imagehlp.dll', 'imm32.dll', 'kernel32.dll', 'msctf.dll', 'msvcrt.dll', 'normaliz.dll',
  'nsi.dll', 'ntdll.dll', 'ole32.dll', 'oleaut32.dll', 'psapi.dll', 'rpcrt4.dll', 'sechost.dll', 'setupapi.dll',
  'shcore.dll', 'shell32.dll', 'shlwapi.dll', 'user32.dll', 'wldap32.dll', 'ws2_32.dll',
]);

test('every DLL the executable imports is one Windows always takes from System32', () => {
  const { imports, delayed } = peImports(readFileSync(EXE));
  assert.ok(imports.some((name) => /^kernel32\.dll$/i.test(name)), `the import table read: ${imports}`);
  // A delay-loaded DLL is loaded by the program's own code, after wmain has restricted the search.
  const elsewhere = imports.filter((name) => !ALWAYS_FROM_SYSTEM32.has(name.toLowerCase()));
  assert.deepEqual(elsewhere, [], `imported, and looked for beside the executable first (delay-loaded: ${delayed})`);
});

const hasWine = spawnSync('sh', ['-c', 'command -v wine && command -v wineboot'], { stdio: 'ignore' }).status === 0;

describe('a DLL planted beside the started copy, under Wine', { skip: hasWine ? false : 'wine is not installed' }, () => {
  let dir;
  let env;
  let downloads;

  // "Z:\…" is how Wine names a Linux path.
  const windowsPath = (path) => `Z:${path.replaceAll('/', '\\')}`;
  const build = (out, source, args) => {
    const cc = spawnSync(CC, ['-O2', '-o', out, source, ...args], { stdio: 'inherit' });
    assert.equal(cc.status, 0, `${CC} could not build ${out}`);
  };
  const marks = () => readdirSync(downloads).filter((name) => name.endsWith('.loaded'));

  before(() => {
    dir = tempDir('kavrel-wine-dlls-');
    // Wine prefers its own MSWSOCK.dll to any other; Windows prefers the one beside the program.
    env = { WINEPREFIX: join(dir, 'prefix'), WINEDEBUG: '-all', WINEDLLOVERRIDES: 'mscoree,mshtml=' };
    const boot = spawnSync('wineboot', ['-i'], { env: { ...process.env, ...env }, stdio: 'ignore', timeout: 180000 });
    assert.equal(boot.status, 0, 'wineboot -i failed');
    env.WINEDLLOVERRIDES += ';mswsock=n,b';
    // No browser to open: a stand-in Edge that does nothing.
    const edge = join(dir, 'prefix', 'drive_c', 'Program Files (x86)', 'Microsoft', 'Edge', 'Application');
    mkdirSync(edge, { recursive: true });
    build(join(edge, 'msedge.exe'), new URL('fake_browser.c', import.meta.url).pathname, ['-mwindows', '-municode']);

    downloads = join(dir, 'Downloads');
    mkdirSync(downloads);
    copyFileSync(EXE, join(downloads, 'KavrelPoultryFarm.exe'));
    build(join(downloads, 'mswsock.dll'), new URL('dll_recorder.c', import.meta.url).pathname, ['-shared']);
  });

  after(async () => {
    if (!env) return;
    spawnSync('wineserver', ['-k'], { env: { ...process.env, ...env }, stdio: 'ignore' });
    await rm(dir, { recursive: true, force: true });
  });

  test('a program that imports it statically loads it: the stand-in is seen', () => {
    const probe = join(downloads, 'probe.exe');
    const source = join(dir, 'probe.c');
    writeFileSync(source, [
      '#include <winsock2.h>',
      '#include <mswsock.h>',
      'int main(int argc, char** argv) { return argc > 9 ? AcceptEx(0, 0, argv, 0, 0, 0, 0, 0) : 0; }',
      '',
    ].join('\n'));
    build(probe, source, ['-lmswsock']);
    const ran = spawnSync('wine', [probe], { env: { ...process.env, ...env }, stdio: 'ignore', timeout: 120000 });
    assert.equal(ran.status, 0, 'the probe did not run');
    assert.deepEqual(marks(), ['MSWSOCK.dll.loaded']);
    spawnSync('rm', [join(downloads, 'MSWSOCK.dll.loaded')]);
  });

  test('the host started from that folder never loads it, and serves', async () => {
    assert.deepEqual(marks(), []);
    run('wine', ['cmd', '/c', `set LOCALAPPDATA=C:\\users\\Public\\lad&& ${windowsPath(join(downloads, 'KavrelPoultryFarm.exe'))} --run`], env);
    // Serving, or stopped by the stand-in: whichever comes first.
    await waitFor(async () => marks().length > 0 || (await request({ method: 'POST', path: '/api/heartbeat' }).then(
      (r) => r.status === 200, () => false)), 'the host to serve', 60000);
    assert.deepEqual(marks(), []);
    assert.ok(existsSync(join(downloads, 'mswsock.dll')), 'the stand-in is still in place');
  });
});
