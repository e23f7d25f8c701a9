// Helpers for tests that run the real host and talk to it over HTTP.
import { spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { readFile, readdir, readlink } from 'node:fs/promises';
import http from 'node:http';
import net from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, isAbsolute, join } from 'node:path';
import { fileURLToPath } from 'node:url';

// The executables under test: the test command sets these; by default the project's own build folders.
const REPO = fileURLToPath(new URL('../../', import.meta.url));
export const HOST_BINARY = process.env.KAVREL_HOST ?? join(REPO, 'build/KavrelPoultryFarm');
export const WINDOWS_HOST = process.env.KAVREL_WINDOWS_HOST ?? join(REPO, 'build-windows/KavrelPoultryFarm.exe');
// Second builds of a newer version, for the update tests; unset: those tests are skipped.
export const NEXT_HOST = process.env.KAVREL_NEXT_HOST;
export const WINDOWS_NEXT_HOST = process.env.KAVREL_WINDOWS_NEXT_HOST;
export const BUILD_DIR = process.env.KAVREL_BUILD_DIR ?? dirname(HOST_BINARY);

export const PORT = 17852;
export const ADDRESS = `127.0.0.1:${PORT}`;

export function tempDir(prefix) {
  return mkdtempSync(join(tmpdir(), prefix));
}

// A folder of stand-in browsers that only append their arguments, one line per start, to `log`.
export function stubBrowsers(dir, log) {
  const bin = join(dir, 'bin');
  mkdirSync(bin, { recursive: true });
  const script = `#!/bin/sh\necho "$*" >> '${log}'\n`;
  for (const name of ['microsoft-edge', 'microsoft-edge-stable', 'google-chrome', 'google-chrome-stable',
    'chromium', 'chromium-browser', 'xdg-open']) {
    writeFileSync(join(bin, name), script);
    chmodSync(join(bin, name), 0o755);
  }
  return bin;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `check` until it gives a truthy value, which it returns; fails after `timeoutMs`.
export async function waitFor(check, what, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// True when the host on the fixed port answers the heartbeat.
export async function heartbeat() {
  try {
    const res = await fetch(`http://${ADDRESS}/api/heartbeat`, { method: 'POST', signal: AbortSignal.timeout(1000) });
    return res.status === 200 && (await res.text()) === 'ok';
  } catch {
    return false;
  }
}

// Waits until the heartbeat answers, or fails after `ms`.
export async function waitForHost(ms = 15000) {
  const end = Date.now() + ms;
  for (;;) {
    try {
      const r = await request({ path: '/api/heartbeat' });
      if (r.status === 200) return;
    } catch {
      // not listening yet
    }
    if (Date.now() > end) throw new Error('the host did not start serving');
    await sleep(50);
  }
}

// The data folder whose access.key the request helpers send: the one of the last host started through
// run() with a LOCALAPPDATA of its own, or the one a test names with useDataFolder().
let keyFolder = null;

export function useDataFolder(dir) {
  keyFolder = dir;
}

// The key the running host made for its user (as its file holds it), or null before there is one.
export function accessKey() {
  const file = keyFolder && join(keyFolder, 'access.key');
  return file && existsSync(file) ? readFileSync(file, 'utf8') : null;
}

// The headers a program of the host's own user sends with a document request: the key and a JSON body.
export function ownerHeaders() {
  const key = accessKey();
  return { ...(key ? { 'X-Kavrel-Key': key } : {}), 'Content-Type': 'application/json' };
}

// The same headers as raw lines, for requests written straight to a socket.
export function ownerHeaderLines() {
  return Object.entries(ownerHeaders()).map(([name, value]) => `${name}: ${value}\r\n`).join('');
}

// Starts `program args` with `env` added; resolves with {code, signal} when it ends.
export function run(program, args, env) {
  if (env?.LOCALAPPDATA && isAbsolute(env.LOCALAPPDATA)) useDataFolder(join(env.LOCALAPPDATA, 'Trevano', 'PoultryFarm', 'data'));
  const child = spawn(program, args, { env: { ...process.env, ...env }, stdio: 'ignore' });
  child.ended = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return child;
}

// Starts `program args` with exactly `env`, in `cwd`, and waits for it to end: a starting copy hands
// over, opens a window or steps a host down, and ends. Resolves with {code, signal}; fails after `timeoutMs`.
export function runToEnd(program, args, { env, cwd, timeoutMs = 60000 }) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, { env, cwd, stdio: 'ignore' });
    const timer = setTimeout(() => reject(new Error(`${program} ${args.join(' ')} did not end`)), timeoutMs);
    child.on('error', reject);
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal });
    });
  });
}

// Processes started from `program`, with their arguments and working folder, read from /proc.
export async function processesOf(program) {
  const found = [];
  for (const pid of await readdir('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      const argv = (await readFile(`/proc/${pid}/cmdline`, 'utf8')).split('\0').slice(0, -1);
      if (argv[0] !== program) continue;
      found.push({ pid: Number(pid), args: argv.slice(1), cwd: await readlink(`/proc/${pid}/cwd`) });
    } catch {
      // the process ended while it was being looked at
    }
  }
  return found;
}

// The version the host on the fixed port names, or null when nothing answers.
export async function servingVersion() {
  try {
    const res = await fetch(`http://${ADDRESS}/api/heartbeat`, { method: 'POST', signal: AbortSignal.timeout(1000) });
    return res.headers.get('x-kavrel-version');
  } catch {
    return null;
  }
}

// Reads one of the host's documents (`body` undefined) or stores `body` as it, sent with the key of the
// data folder in use (useDataFolder); anything but 200 fails. Resolves with the reply's text.
export async function ownerDocument(name, body) {
  const res = await fetch(`http://${ADDRESS}/api/${name}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: ownerHeaders(),
    body,
  });
  if (res.status !== 200) throw new Error(`${name}: ${res.status}`);
  return res.text();
}

// The environment of a program run in the Wine prefix `prefix` as a desktop user's: HOME at `home` (Wine may tie
// the Documents folder, where backups go, to the Linux home's), Wine's own messages and its Mono and Gecko
// prompts off, no display, and no winemenubuilder, which would mirror every shortcut onto the Linux desktop.
export function wineDesktopEnv(prefix, home) {
  const env = {
    ...process.env,
    HOME: home,
    WINEPREFIX: prefix,
    WINEDEBUG: '-all',
    WINEDLLOVERRIDES: 'mscoree,mshtml=;winemenubuilder.exe=d',
    LANG: 'C.UTF-8',
  };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  return env;
}

// How many lines `file` holds; 0 while it does not exist. A stub browser writes one line per window.
export async function lineCount(file) {
  try {
    return (await readFile(file, 'utf8')).split('\n').filter(Boolean).length;
  } catch (e) {
    if (e.code === 'ENOENT') return 0;
    throw e;
  }
}

// One request on a connection of its own. `path` goes out exactly as given (no normalising);
// `headers` may replace Host. The key of the host's user and, for a POST, a JSON content type are added
// unless `headers` names them (null leaves a header out). Resolves with {status, headers, body (Buffer)}.
export function request({ method = 'GET', path = '/', headers = {}, body } = {}) {
  const named = new Set(Object.keys(headers).map((h) => h.toLowerCase()));
  const added = ownerHeaders();
  if (method !== 'POST') delete added['Content-Type'];
  headers = Object.fromEntries(Object.entries({ ...Object.fromEntries(Object.entries(added)
    .filter(([h]) => !named.has(h.toLowerCase()))), ...headers }).filter(([, v]) => v !== null && v !== undefined));
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port: PORT, method, path, headers, agent: false }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
      res.on('error', reject);
    });
    req.on('error', reject);
    req.end(body);
  });
}

// A raw connection: collects every byte the server sends and notes when it closes.
export function rawConnection() {
  const socket = net.connect(PORT, '127.0.0.1');
  const conn = { socket, received: Buffer.alloc(0), closedAt: null };
  conn.opened = new Promise((resolve, reject) => {
    socket.once('connect', () => {
      conn.openedAt = Date.now();
      resolve();
    });
    socket.once('error', reject);
  });
  socket.on('data', (d) => {
    conn.received = Buffer.concat([conn.received, d]);
  });
  socket.on('error', () => {});
  conn.closed = new Promise((resolve) => socket.on('close', () => {
    conn.closedAt = Date.now();
    resolve();
  }));
  conn.text = () => conn.received.toString('latin1');
  // Resolves once the received bytes satisfy `predicate`, rejects if the connection closes first.
  conn.until = (predicate, ms = 10000) => new Promise((resolve, reject) => {
    const check = () => {
      if (predicate(conn.text())) return done(resolve);
      if (conn.closedAt !== null) return done(() => reject(new Error(`closed; got: ${conn.text().slice(0, 200)}`)));
    };
    const timer = setTimeout(() => done(() => reject(new Error(`timed out; got: ${conn.text().slice(0, 200)}`))), ms);
    const done = (f) => {
      clearTimeout(timer);
      socket.off('data', check);
      socket.off('close', check);
      f();
    };
    socket.on('data', check);
    socket.on('close', check);
    check();
  });
  return conn;
}

// Splits raw bytes into replies framed by Content-Length (no chunked replies come from the host).
export function parseReplies(text, { heads = [] } = {}) {
  const replies = [];
  let rest = text;
  while (rest.length > 0) {
    const end = rest.indexOf('\r\n\r\n');
    if (end < 0) break;
    const [statusLine, ...lines] = rest.slice(0, end).split('\r\n');
    const headers = {};
    for (const line of lines) {
      const colon = line.indexOf(':');
      headers[line.slice(0, colon).toLowerCase()] = line.slice(colon + 1).trim();
    }
    const isHead = heads.includes(replies.length);
    const length = isHead ? 0 : Number(headers['content-length'] ?? 0);
    replies.push({ statusLine, status: Number(statusLine.split(' ')[1]), headers, body: rest.slice(end + 4, end + 4 + length) });
    rest = rest.slice(end + 4 + length);
  }
  return replies;
}
