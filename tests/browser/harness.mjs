// Shared harness of the browser tests: the real host binary in a temporary LOCALAPPDATA with a stub
// browser first on PATH, headless Chromium driven by playwright-core, and the documents the host stores.
// Run inside tools/in-private-net, so the fixed port belongs to this run alone.
import { spawn } from 'node:child_process';
import { mkdtemp, mkdir, writeFile, readFile, rm, chmod } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { HOST_BINARY, sleep, useDataFolder, waitFor } from '../integration/support.mjs';

export const CHROMIUM = process.env.KAVREL_CHROMIUM ?? '/usr/bin/chromium';
export const ORIGIN = 'http://127.0.0.1:17852';
export const APP_URL = `${ORIGIN}/`;

// Whatever browser the host looks for on PATH finds one of these and only records its arguments.
const STUB_BROWSERS = [
  'microsoft-edge',
  'microsoft-edge-stable',
  'google-chrome',
  'google-chrome-stable',
  'chromium',
  'chromium-browser',
  'xdg-open',
];

async function answers(url) {
  try {
    const res = await fetch(url, { signal: AbortSignal.timeout(1000) });
    await res.arrayBuffer();
    return res.ok;
  } catch {
    return false;
  }
}

async function readJson(file) {
  try {
    return JSON.parse(await readFile(file, 'utf8'));
  } catch (e) {
    if (e.code === 'ENOENT') return null;
    throw e;
  }
}

// The host that serves now: the windows of the tests are opened onto it.
let current = null;

/** One host process over one temporary LOCALAPPDATA; it can be killed and started again over the same data. */
export class Host {
  constructor(root) {
    this.root = root;
    this.localAppData = path.join(root, 'localappdata');
    this.dataDir = path.join(this.localAppData, 'Trevano', 'PoultryFarm', 'data');
    this.stubDir = path.join(root, 'stub-bin');
    this.stubLog = path.join(root, 'browser-calls.log');
    this.proc = null;
    this.windowsUsed = 0; // the lines of the stub's log whose address a test window has taken
    this.windowsComing = 0; // windows the host was started to open and that no test window has taken yet
  }

  static async create() {
    const host = new Host(await mkdtemp(path.join(tmpdir(), 'kavrel-browser-')));
    await mkdir(host.localAppData, { recursive: true });
    await mkdir(host.stubDir, { recursive: true });
    const stub = `#!/bin/sh\necho "$0 $*" >> '${host.stubLog}'\nexit 0\n`;
    for (const name of STUB_BROWSERS) {
      const file = path.join(host.stubDir, name);
      await writeFile(file, stub);
      await chmod(file, 0o755);
    }
    await host.start();
    return host;
  }

  get env() {
    return { ...process.env, LOCALAPPDATA: this.localAppData, HOME: this.root, PATH: `${this.stubDir}:${process.env.PATH}` };
  }

  /** Starts the host over this LOCALAPPDATA and waits until it serves; it opens its window on the stub browser. */
  async start() {
    if (await answers(APP_URL)) throw new Error('port 17852 is already taken: run the tests in tools/in-private-net');
    this.windowsUsed = (await this.windowAddresses()).length; // windows of an earlier run lead nowhere now
    const proc = spawn(HOST_BINARY, ['--run'], { env: this.env, stdio: 'ignore' });
    let exited = false;
    proc.on('exit', () => (exited = true));
    proc.on('error', () => (exited = true));
    await waitFor(async () => exited || (await answers(APP_URL)), 'the host to serve', 10000);
    if (exited) throw new Error(`the host ended at start-up (${HOST_BINARY})`);
    this.proc = proc;
    this.windowsComing = 1;
    current = this;
    useDataFolder(this.dataDir); // a program of the same user reaches the documents with the key there
  }

  /** Starts the program once more while this host serves, as the user's shortcut would: it opens one more window. */
  async startAgain() {
    const proc = spawn(HOST_BINARY, ['--run'], { env: this.env, stdio: 'ignore' });
    await new Promise((resolve) => proc.on('exit', resolve));
    this.windowsComing += 1;
  }

  /** The addresses the host has opened its windows on, in order, from the stub browser's log. */
  async windowAddresses() {
    let log = '';
    try {
      log = await readFile(this.stubLog, 'utf8');
    } catch (e) {
      if (e.code !== 'ENOENT') throw e;
    }
    return log.split('\n').filter(Boolean).map((line) => line.match(/--app=(\S+)/)?.[1] ?? line);
  }

  /** The address of a window the host opened that no test window has used yet; a second start opens one when none is left. */
  async nextWindowAddress() {
    if (this.windowsComing === 0) await this.startAgain();
    const addresses = await waitFor(async () => {
      const all = await this.windowAddresses();
      return all.length > this.windowsUsed && all;
    }, 'the host to open a window', 10000);
    this.windowsComing -= 1;
    return addresses[this.windowsUsed++];
  }

  /** Ends the process at once, as a crash would; the stored files stay. */
  async kill() {
    const proc = this.proc;
    if (!proc || proc.exitCode !== null || proc.signalCode !== null) return;
    const gone = new Promise((r) => proc.once('exit', r));
    proc.kill('SIGKILL');
    await gone;
    this.proc = null;
  }

  async stop() {
    await this.kill();
    await rm(this.root, { recursive: true, force: true });
  }

  readState() {
    return readJson(path.join(this.dataDir, 'state.json'));
  }

  readAccount() {
    return readJson(path.join(this.dataDir, 'account.json'));
  }

  readStateText() {
    return readFile(path.join(this.dataDir, 'state.json'), 'utf8');
  }
}

/**
 * Headless Chromium. With KAVREL_REPLY_DELAY_MS set, every context it opens gets the host's replies to the
 * app that many milliseconds late (the host has already acted on the request): a test that reads the window
 * right after it sees the host's side change, instead of waiting for the window, then fails every time.
 */
export async function launchBrowser() {
  const browser = await launchChromium();
  const delay = Number(process.env.KAVREL_REPLY_DELAY_MS || 0);
  if (delay > 0) {
    const newContext = browser.newContext.bind(browser);
    browser.newContext = async (...options) => {
      const context = await newContext(...options);
      await context.route('**/api/**', (route) => delayedReply(route, delay));
      return context;
    };
  }
  return browser;
}

// The app's own pages only: a request that another site's page makes is fetched again here without the
// headers the browser adds on its way out, and the host would take it for one of its own.
function fromApp(request) {
  try {
    return request.frame().url().startsWith(ORIGIN);
  } catch {
    return false; // a worker's request
  }
}

async function delayedReply(route, delay) {
  if (!fromApp(route.request())) return route.continue();
  let response;
  try {
    response = await route.fetch();
  } catch {
    return route.abort('connectionreset');
  }
  await sleep(delay);
  // The page may have been closed meanwhile; its late reply then goes nowhere.
  await route.fulfill({ response }).catch(() => {});
}

/** The switches every Chromium of the tests and benchmarks starts with. */
export const CHROMIUM_ARGS = Object.freeze([
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
]);

function launchChromium() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: [...CHROMIUM_ARGS] });
}

/**
 * Makes `source` the host that test windows are opened onto: a Host, or a host started some other way that
 * offers the same nextWindowAddress().
 */
export function windowsFrom(source) {
  current = source;
}

/**
 * Takes `page` into the app the way the program's own window gets there: onto the address the host opened its
 * browser on (a one-time code that gives the window its cookie, then the app). Its context can then reach the
 * documents, from every page of it.
 */
export async function enterApp(page) {
  if (!current) throw new Error('no host serves: start one with Host.create()');
  await page.goto(await current.nextWindowAddress());
}

/**
 * A fresh browser window (its own storage) on the app, once start-up has drawn the navigation.
 * `options` go to newContext (acceptDownloads is always on). A window on the host's own address comes in
 * through its one-time code first.
 */
export async function openApp(browser, url = APP_URL, options = {}) {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 780 }, ...options });
  const page = await context.newPage();
  if (url.startsWith(ORIGIN)) await enterApp(page);
  if (page.url() !== url) await page.goto(url);
  await waitForShell(page);
  return { context, page };
}

/**
 * Start-up has drawn the navigation. The account step comes after it and may still be reading the stored
 * account: a test that depends on its outcome waits for that outcome itself.
 */
export async function waitForShell(page) {
  await page.locator('#sidebar .navbtn').first().waitFor();
}

export const DEMO_ACCOUNT = Object.freeze({ name: 'করিম উদ্দিন', mobile: '01711223344', password: 'khamar 2026' });

/** Registers `account` through the gate, then signs in with it. */
export async function registerAndSignIn(page, account = DEMO_ACCOUNT) {
  await page.locator('[data-auth="register"]').click();
  await page.fill('#registerName', account.name);
  await page.fill('#registerMobile', account.mobile);
  await page.fill('#registerPassword', account.password);
  await page.fill('#registerConfirm', account.password);
  await page.locator('#registerForm [type="submit"]').click();
  await page.locator('#loginForm').waitFor({ state: 'visible' });
  await signIn(page, account);
}

/** Signs in with an account that is already registered. */
export async function signIn(page, account = DEMO_ACCOUNT) {
  await page.fill('#loginMobile', account.mobile);
  await page.fill('#loginPassword', account.password);
  await page.locator('#loginBtn').click();
  await page.locator('#authGate').waitFor({ state: 'hidden' });
}

/**
 * A fresh window on the app, signed in with a new account. With `now`, the page's clock stands still at
 * that moment from the first script on, so ages and "today" are known.
 */
export async function openSignedIn(browser, { now } = {}) {
  const { page } = await openApp(browser);
  if (now) {
    await page.clock.setFixedTime(now);
    await page.reload();
    await waitForShell(page);
  }
  await registerAndSignIn(page);
  return page;
}

/** An init script that records every service-worker registration the page attempts in `__workerScripts`. */
export const recordWorkerRegistrations = () => {
  window.__workerScripts = [];
  const container = navigator.serviceWorker;
  if (!container) return;
  const register = container.register.bind(container);
  container.register = (script, ...rest) => {
    window.__workerScripts.push(String(script));
    return register(script, ...rest);
  };
};
