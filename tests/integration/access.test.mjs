// Only the user who runs the host reaches the farm: the documents answer to the key in the user's data
// folder or to the cookie the app window gets from a one-time code, never to another account of the PC;
// a save must say it is JSON; and a start that finds the port held by another program opens no window
// onto it. Run inside tools/in-private-net: the fixed port belongs to this run alone. The second-account
// case needs root, to run a request under another uid, and says so when skipped.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import http from 'node:http';
import net from 'node:net';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  HOST_BINARY, PORT, accessKey, request, run, stubBrowsers, tempDir, waitFor, waitForHost,
} from './support.mjs';

const OTHER_UID = 65534;
const asOtherUser = process.getuid?.() !== 0 ? 'needs root to send a request as a second uid' : false;
const FORBIDDEN = '{"error":"forbidden"}\n';
const STORED_FARM = '{"farm":"করিমের খামার"}';
const STORED_ACCOUNT = '{"name":"করিম","salt":"s","hash":"h"}';

let dir;
let env;
let host;
let dataDir;
const browserLog = () => (existsSync(join(dir, 'browser.log')) ? readFileSync(join(dir, 'browser.log'), 'utf8') : '');
const browserLines = () => browserLog().split('\n').filter(Boolean);
const stored = () => ({
  farm: readFileSync(join(dataDir, 'state.json'), 'utf8'),
  account: readFileSync(join(dataDir, 'account.json'), 'utf8'),
});

before(async () => {
  dir = tempDir('kavrel-access-');
  env = {
    PATH: `${stubBrowsers(dir, join(dir, 'browser.log'))}:${process.env.PATH}`, LOCALAPPDATA: join(dir, 'lad'), HOME: dir,
  };
  dataDir = join(dir, 'lad', 'Trevano', 'PoultryFarm', 'data');
  host = run(HOST_BINARY, ['--run'], env);
  await waitForHost();
  for (const [path, body] of [['/api/state', STORED_FARM], ['/api/account', STORED_ACCOUNT]])
    assert.equal((await request({ method: 'POST', path, body })).status, 200, `seeding ${path}`);
});

after(async () => {
  host?.kill();
  await host?.ended;
  await rm(dir, { recursive: true, force: true });
});

// The code of the window the host opened, from the stub browser's line.
const windowCode = (line) => line.match(/--app=http:\/\/127\.0\.0\.1:17852\/open\?code=([0-9a-f]{64}) /)?.[1];

describe('the documents', () => {
  test('the key is a file of the user alone', () => {
    const key = join(dataDir, 'access.key');
    assert.equal(statSync(key).mode & 0o777, 0o600);
    assert.equal(statSync(dataDir).mode & 0o777, 0o700);
    assert.match(readFileSync(key, 'utf8'), /^[0-9a-f]{64}$/);
  });

  test('without the key or the window cookie nothing is read or written', async () => {
    const key = accessKey();
    const credentials = [
      ['nothing', {}],
      ['another key', { 'X-Kavrel-Key': 'b'.repeat(64) }],
      ['the key cut short', { 'X-Kavrel-Key': key.slice(0, 63) }],
      ['the key as the cookie', { Cookie: `kavrel_access=${key}` }],
      ['a made-up cookie', { Cookie: `kavrel_access=${'0'.repeat(64)}` }],
    ];
    for (const path of ['/api/state', '/api/account']) {
      for (const method of ['GET', 'POST', 'PUT', 'HEAD']) {
        for (const [name, headers] of credentials) {
          const what = `${method} ${path} with ${name}`;
          const r = await request({
            method, path, headers: { 'X-Kavrel-Key': null, ...headers }, body: method === 'GET' || method === 'HEAD' ? undefined : '{"stolen":true}',
          });
          assert.equal(r.status, 403, what);
          if (method !== 'HEAD') assert.equal(r.body.toString(), FORBIDDEN, what);
          assert.equal(r.headers['cache-control'], 'no-store', what);
          assert.equal(r.headers.etag, undefined, what);
        }
      }
    }
    assert.deepEqual(stored(), { farm: STORED_FARM, account: STORED_ACCOUNT });
    // The page and the heartbeat stay open.
    for (const path of ['/', '/poultry-app.js', '/api/heartbeat'])
      assert.equal((await request({ path, headers: { 'X-Kavrel-Key': null } })).status, 200, path);
  });

  test('the window gets in through its one-time code, once', async () => {
    const code = await waitFor(() => windowCode(browserLog()), 'the serving start to open its window');
    const open = await request({ path: `/open?code=${code}`, headers: { 'X-Kavrel-Key': null } });
    assert.equal(open.status, 303);
    assert.equal(open.headers.location, '/');
    const [cookie] = open.headers['set-cookie'];
    assert.match(cookie, /^kavrel_access=[0-9a-f]{64}; HttpOnly; SameSite=Strict; Path=\/$/);
    const jar = { 'X-Kavrel-Key': null, Cookie: cookie.split(';')[0] };
    assert.equal((await request({ path: '/api/state', headers: jar })).body.toString(), STORED_FARM);
    assert.equal((await request({ path: '/api/account', headers: jar })).body.toString(), STORED_ACCOUNT);
    const again = await request({ path: `/open?code=${code}`, headers: { 'X-Kavrel-Key': null } });
    assert.equal(again.status, 303);
    assert.equal(again.headers['set-cookie'], undefined, 'a code serves once');
  });

  test('a save that does not say it is JSON is refused with 415 and stores nothing', async () => {
    const types = ['text/plain', 'text/plain;charset=UTF-8', 'application/x-www-form-urlencoded',
      'multipart/form-data; boundary=x', null];
    for (const path of ['/api/state', '/api/account']) {
      for (const type of types) {
        const r = await request({ method: 'POST', path, headers: { 'Content-Type': type }, body: '{"replaced":true}' });
        assert.equal(r.status, 415, `${path} ${type}`);
        assert.equal(r.headers['cache-control'], 'no-store');
      }
    }
    assert.deepEqual(stored(), { farm: STORED_FARM, account: STORED_ACCOUNT });
    const json = await request({ method: 'POST', path: '/api/account', headers: { 'Content-Type': 'application/json; charset=utf-8' }, body: STORED_ACCOUNT });
    assert.equal(json.status, 200);
  });

  test('another account of the PC reads and replaces nothing', { skip: asOtherUser }, () => {
    // What a program of that account would try: read both documents and the key, and replace the farm.
    const script = `
      const fs = require('node:fs');
      const out = {};
      const ask = async (method, path, body) => {
        const r = await fetch('http://127.0.0.1:${PORT}' + path, { method, body, headers: { 'Content-Type': 'application/json' } });
        return [r.status, await r.text()];
      };
      (async () => {
        out.farm = await ask('GET', '/api/state');
        out.account = await ask('GET', '/api/account');
        out.save = await ask('POST', '/api/state', '{"replaced":true}');
        try { out.key = fs.readFileSync(process.argv[1], 'utf8'); } catch (e) { out.key = e.code; }
        process.stdout.write(JSON.stringify(out));
      })();`;
    const r = spawnSync(process.execPath, ['-e', script, join(dataDir, 'access.key')],
      { uid: OTHER_UID, gid: OTHER_UID, cwd: '/', encoding: 'utf8', timeout: 20000 });
    assert.equal(r.status, 0, r.stderr);
    const out = JSON.parse(r.stdout);
    assert.deepEqual(out.farm, [403, FORBIDDEN]);
    assert.deepEqual(out.account, [403, FORBIDDEN]);
    assert.deepEqual(out.save, [403, FORBIDDEN]);
    assert.equal(out.key, 'EACCES');
    assert.deepEqual(stored(), { farm: STORED_FARM, account: STORED_ACCOUNT });
  });
});

describe('a start that finds the port taken', () => {
  test('by this user\'s host: a window with a fresh code of its own', async () => {
    const before = await waitFor(() => browserLines().length === 1 && browserLines(), 'the serving start\'s window');
    const second = run(HOST_BINARY, ['--run'], env);
    assert.equal((await second.ended).code, 0);
    const lines = await waitFor(() => browserLines().length > before.length && browserLines(), 'the window of the second start');
    const code = windowCode(lines.at(-1));
    assert.ok(code && !before.some((l) => l.includes(code)), lines.at(-1));
    const open = await request({ path: `/open?code=${code}`, headers: { 'X-Kavrel-Key': null } });
    assert.match(open.headers['set-cookie']?.[0] ?? '', /^kavrel_access=/);
  });

  test('by another program: no window onto the port, a page of the user\'s own says so', async () => {
    host.kill();
    await host.ended;
    host = null;
    const key = accessKey();
    // A web server that answers everything, one that accepts and never answers, one that hangs up.
    const holders = [
      ['a web server', () => http.createServer((req, res) => {
        asked.push(`${req.method} ${req.url} ${JSON.stringify(req.headers)}`);
        req.resume();
        res.end('ok');
      })],
      ['a silent listener', () => net.createServer(() => {})],
      ['a listener that hangs up', () => net.createServer((s) => s.destroy())],
    ];
    let asked = [];
    for (const [name, make] of holders) {
      asked = [];
      const server = make();
      const sockets = new Set();
      server.on('connection', (socket) => sockets.add(socket));
      await new Promise((resolve) => server.listen(PORT, '127.0.0.1', resolve));
      const before = browserLines().length;
      const start = run(HOST_BINARY, ['--run'], env);
      assert.equal((await start.ended).code, 0, name);
      const line = await waitFor(() => browserLines()[before], `${name}: the start's window`);
      for (const socket of sockets) socket.destroy();
      await new Promise((resolve) => server.close(resolve));
      assert.doesNotMatch(line, /http:\/\/127\.0\.0\.1:17852/, name);
      const page = line.match(/--app=(file:\/\/\S+)/)?.[1];
      assert.ok(page, `${name}: ${line}`);
      const html = readFileSync(fileURLToPath(page), 'utf8');
      assert.match(html, /<html lang="bn">/);
      assert.match(html, /পোর্ট অন্য একটি প্রোগ্রাম/);
      for (const request of asked) assert.ok(!request.includes(key), `${name} was sent the key: ${request}`);
      assert.equal(browserLines().length, before + 1, `${name}: one window only`);
    }
  });
});
