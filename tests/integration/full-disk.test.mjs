// The real host with its data folder on a small filesystem of its own, which is then filled up or
// made read-only: a save that cannot be written is refused, the farm stored before stays whole, no
// temporary file is left, the window keeps what was typed, and once the disk takes writes again the
// next save stores everything.
// The filesystem is a tmpfs in a mount namespace of its own, held by a sleeping process; the host is
// started inside that namespace, and the test reaches the folder through /proc/<pid>/root. Needs root
// (for the mount namespace); run inside tools/in-private-net, so the fixed port belongs to this run.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, rmSync, statfsSync, unlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Host, launchBrowser, openApp, registerAndSignIn, windowsFrom } from '../browser/harness.mjs';
import { ShellPage } from '../browser/pages/shell.mjs';
import { syntheticFarm } from '../../tools/drills/power-cut.mjs';
import { HOST_BINARY, heartbeat, request, stubBrowsers, tempDir, useDataFolder, waitFor, waitForHost } from './support.mjs';

const unavailable = process.getuid?.() !== 0
  ? 'needs root to make a mount namespace for a small data filesystem'
  : spawnSync('unshare', ['-m', 'true']).status !== 0
    ? 'mount namespaces are not available here (unshare -m failed)'
    : false;

const SAVE_FAILED = `${JSON.stringify({ error: 'save failed' })}\n`;

/** A host whose data folder is a tmpfs of `size` in a mount namespace that only it (and the test) sees. */
class SmallDiskHost {
  constructor(size) {
    this.size = size;
    this.root = tempDir('kavrel-full-disk-');
    this.localAppData = join(this.root, 'lad');
    this.mountPoint = join(this.localAppData, 'Trevano', 'PoultryFarm', 'data');
    this.env = {
      ...process.env, PATH: `${stubBrowsers(this.root, join(this.root, 'browser.log'))}:${process.env.PATH}`,
      LOCALAPPDATA: this.localAppData, HOME: this.root,
    };
  }

  async mount() {
    mkdirSync(this.mountPoint, { recursive: true });
    const script = 'mount -t tmpfs -o "size=$1,mode=0700" kavrel-drill "$2" && echo mounted && exec sleep 100000';
    this.holder = spawn('unshare', ['-m', '--propagation', 'private', 'sh', '-c', script, 'sh', this.size, this.mountPoint],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    this.holderEnded = new Promise((resolve) => this.holder.on('exit', resolve));
    await new Promise((resolve, reject) => {
      this.holder.stdout.once('data', resolve);
      this.holder.once('exit', () => reject(new Error('the small filesystem could not be mounted')));
    });
    // The data folder as the host sees it.
    this.dataDir = `/proc/${this.holder.pid}/root${this.mountPoint}`;
  }

  /** Runs a command inside the namespace, as the host would see the disk. */
  inside(...command) {
    const r = spawnSync('nsenter', ['-t', String(this.holder.pid), '-m', '--', ...command], { encoding: 'utf8' });
    if (r.status !== 0) throw new Error(`${command.join(' ')}: ${r.stderr}`);
  }

  async start() {
    this.proc = spawn('nsenter', ['-t', String(this.holder.pid), '-m', '--', HOST_BINARY, '--run'],
      { env: this.env, stdio: 'ignore' });
    this.ended = new Promise((resolve) => this.proc.on('exit', resolve));
    await waitForHost();
    useDataFolder(this.dataDir);
    // The window the host opens on its start is the one a test window takes.
    this.stubLog = join(this.root, 'browser.log');
    this.windowsUsed = 0;
    this.windowsComing = 1;
    windowsFrom(this);
  }

  windowAddresses() {
    return Host.prototype.windowAddresses.call(this);
  }

  nextWindowAddress() {
    return Host.prototype.nextWindowAddress.call(this);
  }

  /** Fills the filesystem until only `leave` bytes are free. */
  fill(leave = 0) {
    const { bavail, bsize } = statfsSync(this.dataDir);
    writeFileSync(join(this.dataDir, 'filler'), Buffer.alloc(Math.max(0, bavail * bsize - leave), 'x'));
  }

  unfill() {
    unlinkSync(join(this.dataDir, 'filler'));
  }

  readOnly() {
    this.inside('mount', '-o', 'remount,ro', this.mountPoint);
  }

  writable() {
    this.inside('mount', '-o', 'remount,rw', this.mountPoint);
  }

  state() {
    const file = join(this.dataDir, 'state.json');
    return existsSync(file) ? readFileSync(file) : null;
  }

  leftTemporary() {
    return existsSync(join(this.dataDir, 'state.json.tmp'));
  }

  async stop() {
    this.proc?.kill('SIGKILL');
    await this.ended;
    // The port is free again before the next host of this file starts.
    await waitFor(async () => !(await heartbeat()), 'the host to stop serving');
    this.holder?.kill('SIGKILL');
    await this.holderEnded;
    rmSync(this.root, { recursive: true, force: true });
  }
}

// What makes the disk refuse a save, and what gives it back.
const REFUSALS = [
  { name: 'full disk', refuse: (h) => h.fill(64 * 1024), restore: (h) => h.unfill() },
  { name: 'read-only disk', refuse: (h) => h.readOnly(), restore: (h) => h.writable() },
];

describe('saves onto a disk that refuses them', { skip: unavailable }, () => {
  let host;
  before(async () => {
    host = new SmallDiskHost('2m');
    await host.mount();
    await host.start();
  });
  after(() => host?.stop());

  const post = (body) => request({ method: 'POST', path: '/api/state', body });

  test('are refused with 500 and keep the stored farm whole; the next save after space is back stores it all', async () => {
    const first = syntheticFarm(200e3);
    assert.equal((await post(first)).status, 200);
    assert.deepEqual(host.state(), first);

    // Larger than what is left, smaller than the disk: the write gets part of the way.
    const next = syntheticFarm(400e3);
    for (const { name, refuse, restore } of REFUSALS) {
      refuse(host);
      const r = await post(next);
      assert.equal(r.status, 500, name);
      assert.equal(r.body.toString(), SAVE_FAILED, name);
      assert.deepEqual(host.state(), first, name);
      assert.equal(host.leftTemporary(), false, name);
      assert.deepEqual((await request({ path: '/api/state' })).body, first, name);
      restore(host);
    }

    assert.equal((await post(next)).status, 200);
    assert.deepEqual(host.state(), next);
    assert.equal(host.leftTemporary(), false);
  });
});

describe('the window on a disk that refuses saves', { skip: unavailable }, () => {
  let host;
  let browser;
  let page;
  let shell;
  before(async () => {
    host = new SmallDiskHost('1m');
    await host.mount();
    await host.start();
    browser = await launchBrowser();
    ({ page } = await openApp(browser));
    shell = new ShellPage(page);
    await registerAndSignIn(page);
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  const addShed = async (name) => {
    await page.locator('#addShed').click();
    await page.fill('#modalForm [name="name"]', name);
    await page.locator('#modalForm [type="submit"]').click();
  };
  const storedSheds = () => JSON.parse(host.state()).sheds.map((s) => s.name);

  test('keeps the dialog and what was typed, and pressing save again once the disk takes writes stores every record', async () => {
    await shell.open('sheds');
    await addShed('পূর্ব শেড');
    await shell.modal.waitFor({ state: 'hidden' });

    const cases = [
      { ...REFUSALS[0], refuse: (h) => h.fill(), shed: 'উত্তর শেড' },
      { ...REFUSALS[1], shed: 'দক্ষিণ শেড' },
    ];
    for (const { name, refuse, restore, shed } of cases) {
      const before = host.state();
      refuse(host);
      await page.evaluate(() => document.getElementById('toast').classList.add('hidden'));
      await addShed(shed);
      assert.equal(await shell.toastSays('সংরক্ষণ হয়নি (Local app service error 500)'), true, name);
      assert.equal(await shell.modal.isVisible(), true, name);
      assert.equal(await page.inputValue('#modalForm [name="name"]'), shed, name);
      assert.deepEqual(host.state(), before, name);
      assert.equal(host.leftTemporary(), false, name);

      restore(host);
      await page.locator('#modalForm [type="submit"]').click();
      await shell.modal.waitFor({ state: 'hidden' });
      assert.equal(storedSheds()[0], shed, name);
    }
    assert.deepEqual(storedSheds(), ['দক্ষিণ শেড', 'উত্তর শেড', 'পূর্ব শেড', 'শেড-১', 'শেড-২']);
  });
});
