// The real host binary over real HTTP: routes and replies, the document guard, body limits and the
// connection rules. One host serves the whole file. Run inside tools/in-private-net: the fixed port
// belongs to this run alone.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import { join } from 'node:path';
import {
  ADDRESS, BUILD_DIR, HOST_BINARY, ownerHeaderLines, parseReplies, rawConnection, request, run, sleep, stubBrowsers,
  tempDir, waitFor, waitForHost,
} from './support.mjs';

const HOST = HOST_BINARY;
const ASSETS = new URL('../../assets/', import.meta.url).pathname;
// Each window opens on a one-time code of its own.
const WINDOW_LINE = /^--app=http:\/\/127\.0\.0\.1:17852\/open\?code=([0-9a-f]{64}) --window-size=1280,780 --window-position=90,60 --no-first-run$/;

let dir;
let env;
let host;
let dataDir;
const browserLog = () => (existsSync(join(dir, 'browser.log')) ? readFileSync(join(dir, 'browser.log'), 'utf8') : '');
// The browser is started without waiting, so its line may land after the host has gone on or ended.
const browserLines = (count, what) => waitFor(() => browserLog().split('\n').length > count && browserLog(), what);

before(async () => {
  dir = tempDir('kavrel-host-');
  const bin = stubBrowsers(dir, join(dir, 'browser.log'));
  // Every start installs itself and writes its Desktop entries: HOME keeps them in the temporary folder.
  env = {
    PATH: `${bin}:${process.env.PATH}`, LOCALAPPDATA: join(dir, 'lad'), HOME: dir, XDG_DATA_HOME: '', XDG_CONFIG_HOME: '',
  };
  dataDir = join(dir, 'lad', 'Trevano', 'PoultryFarm', 'data');
  // With the common limit of 1,024 open files, as a user's session gives it: held-open connections
  // must not use them all up.
  host = run('sh', ['-c', 'ulimit -n 1024 && exec "$0" --run', HOST], env);
  await waitForHost();
});

after(async () => {
  host?.kill();
  await host?.ended;
  await rm(dir, { recursive: true, force: true });
});

const page = () => readFileSync(join(ASSETS, 'app.html'));

describe('routes', () => {
  test('unclean paths are redirected before any handler runs', async () => {
    const cases = [
      ['GET', '//a', '/a'],
      ['GET', '/a/../b', '/b'],
      ['GET', '/a/./b/', '/a/b/'],
      ['GET', '//api/state?x=1&y=2', '/api/state?x=1&y=2'],
      ['HEAD', '//a?q=1', '/a?q=1'],
      ['POST', '//a?q=1', '/a?q=1'],
    ];
    for (const [method, path, location] of cases) {
      const r = await request({ method, path });
      assert.equal(r.status, 301, path);
      assert.equal(r.headers.location, location, path);
      assert.equal(r.headers['cache-control'], undefined, path);
    }
    const get = await request({ path: '//api/state?x=1&y=2' });
    assert.equal(get.body.toString(), '<a href="/api/state?x=1&amp;y=2">Moved Permanently</a>.\n\n');
    assert.equal(get.headers['content-length'], '57');
    const head = await request({ method: 'HEAD', path: '//a' });
    assert.equal(head.headers['content-length'], undefined);
    assert.equal((await request({ method: 'POST', path: '//a' })).headers['content-length'], '0');
  });

  test('a POST to an unclean document path stores nothing', async () => {
    const r = await request({ method: 'POST', path: '/./api/account', body: '{"x":1}' });
    assert.equal(r.status, 301);
    assert.equal(existsSync(join(dataDir, 'account.json')), false);
  });

  test('heartbeat answers ok to every method', async () => {
    for (const method of ['GET', 'POST', 'PUT', 'DELETE', 'OPTIONS', 'FOO']) {
      const r = await request({ method, path: '/api/heartbeat?x=1', headers: { Range: 'bytes=0-0' }, body: 'whatever' });
      assert.equal(r.status, 200, method);
      assert.equal(r.body.toString(), 'ok');
      assert.equal(r.headers['cache-control'], 'no-store');
      assert.equal(r.headers['content-type'], 'text/plain; charset=utf-8');
      assert.equal(r.headers['accept-ranges'], undefined);
    }
  });

  test('the page at / and /app.html, redirects and 404s', async () => {
    for (const path of ['/', '/app.html', '/?x=1']) {
      const r = await request({ path });
      assert.equal(r.status, 200, path);
      assert.deepEqual(r.body, page(), path);
      assert.equal(r.headers['cache-control'], 'no-store');
      assert.equal(r.headers['accept-ranges'], 'bytes');
      assert.equal(r.headers['last-modified'], undefined);
      assert.equal(r.headers.etag, undefined);
    }
    const head = await request({ method: 'HEAD', path: '/' });
    assert.equal(head.headers['content-length'], String(page().length));

    const index = await request({ path: '/index.html?x=1&y=2' });
    assert.equal(index.status, 301);
    assert.equal(index.headers.location, './?x=1&y=2');
    assert.equal((await request({ path: '/app.html/' })).headers.location, '../app.html');

    for (const path of ['/api/state/', '/App.html', '/favicon.ico', '/sw.js', '/assets/app.html']) {
      const r = await request({ path });
      assert.equal(r.status, 404, path);
      assert.equal(r.body.toString(), '404 page not found\n');
      assert.equal(r.headers['cache-control'], undefined, path);
      assert.equal(r.headers['x-content-type-options'], 'nosniff');
    }
  });

  test('byte ranges of the page', async () => {
    const bytes = page();
    const one = await request({ path: '/app.html', headers: { Range: 'bytes=0-9' } });
    assert.equal(one.status, 206);
    assert.equal(one.headers['content-range'], `bytes 0-9/${bytes.length}`);
    assert.deepEqual(one.body, bytes.subarray(0, 10));
    const past = await request({ path: '/app.html', headers: { Range: `bytes=${bytes.length}-` } });
    assert.equal(past.status, 416);
    assert.equal(past.headers['content-range'], `bytes */${bytes.length}`);
    const multi = await request({ path: '/app.html', headers: { Range: 'bytes=0-3,10-12' } });
    assert.equal(multi.status, 206);
    assert.match(multi.headers['content-type'], /^multipart\/byteranges; boundary=[0-9a-f]{60}$/);
  });

  test('the ten bundle files byte for byte with their types', async () => {
    const types = {
      '.html': 'text/html; charset=utf-8',
      '.js': 'text/javascript; charset=utf-8',
      '.png': 'image/png',
      '.webp': 'image/webp',
      '.svg': 'image/svg+xml',
      '.ico': 'image/x-icon',
      '.webmanifest': 'text/plain; charset=utf-8',
    };
    const files = readdirSync(ASSETS)
      .filter((name) => statSync(join(ASSETS, name)).isFile())
      .map((name) => [name, join(ASSETS, name)]);
    files.push(['poultry-app.js', join(BUILD_DIR, 'client', 'poultry-app.js')]);
    files.push(['poultry-xlsx.js', join(BUILD_DIR, 'client', 'poultry-xlsx.js')]);
    assert.equal(files.length, 10, `bundle files: ${files.map(([n]) => n).join(', ')}`);
    for (const [name, path] of files) {
      const r = await request({ path: `/${name}` });
      assert.equal(r.status, 200, name);
      assert.deepEqual(r.body, readFileSync(path), name);
      assert.equal(r.headers['content-type'], types[name.slice(name.lastIndexOf('.'))], name);
    }
  });
});

describe('documents', () => {
  const site = { Host: ADDRESS, Origin: `http://${ADDRESS}` };

  test('a save is stored byte for byte and read back', async () => {
    const doc = ' {"a":1,"নাম":"খামার"} ';
    const saved = await request({ method: 'POST', path: '/api/state', headers: site, body: doc });
    assert.equal(saved.status, 200);
    assert.equal(saved.body.toString(), '{"ok":true}');
    assert.equal(readFileSync(join(dataDir, 'state.json'), 'utf8'), doc);
    const read = await request({ path: '/api/state?x=1' });
    assert.equal(read.body.toString(), doc);
    assert.equal(read.headers['cache-control'], 'no-store');
    assert.equal(statSync(dataDir).mode & 0o777, 0o700);
    assert.equal(statSync(join(dataDir, 'state.json')).mode & 0o777, 0o600);
  });

  test('a chunked body is read like any other', async () => {
    const r = await request({
      method: 'POST', path: '/api/state', headers: { 'Transfer-Encoding': 'chunked' }, body: '[1,2,3]',
    });
    assert.equal(r.status, 200);
    assert.equal(readFileSync(join(dataDir, 'state.json'), 'utf8'), '[1,2,3]');
  });

  test('requests from other sites are refused and store nothing', async () => {
    const refused = [
      { Origin: 'https://evil.example' },
      { Origin: 'null' },
      { Host: 'evil.example:17852' },
      { Host: 'evil.example:17852', Origin: 'http://evil.example:17852' },
    ];
    for (const headers of refused) {
      for (const path of ['/api/account', '/api/state']) {
        for (const method of ['POST', 'GET']) {
          const r = await request({ method, path, headers, body: method === 'POST' ? '{"stolen":1}' : undefined });
          assert.equal(r.status, 403, `${method} ${path} ${JSON.stringify(headers)}`);
          assert.equal(r.body.toString(), '{"error":"forbidden"}\n');
          assert.equal(r.headers['cache-control'], 'no-store');
        }
      }
    }
    assert.equal(existsSync(join(dataDir, 'account.json')), false);
    assert.equal(readFileSync(join(dataDir, 'state.json'), 'utf8'), '[1,2,3]');
    // The page's other routes are not documents and stay open.
    assert.equal((await request({ path: '/api/heartbeat', headers: { Host: 'evil.example' } })).status, 200);
  });

  test('our own pages by either name are allowed', async () => {
    for (const name of ['127.0.0.1:17852', 'localhost:17852']) {
      const r = await request({ method: 'POST', path: '/api/account', headers: { Host: name, Origin: `http://${name}` }, body: '{}' });
      assert.equal(r.status, 200, name);
    }
    assert.equal(readFileSync(join(dataDir, 'account.json'), 'utf8'), '{}');
  });

  test('a save that arrives while another is still arriving waits its turn, and the host serves meanwhile', async () => {
    const first = '["first",' + '1,'.repeat(100000) + '1]';
    const conn = rawConnection();
    await conn.opened;
    conn.socket.write(`POST /api/state HTTP/1.1\r\nHost: ${ADDRESS}\r\n${ownerHeaderLines()}Content-Length: ${first.length}\r\n\r\n`);
    conn.socket.write(first.slice(0, 1000));
    await waitFor(() => existsSync(join(dataDir, 'state.json.tmp')), 'the first save to begin');
    // The first save holds the document's turn; both serving threads must stay free for others.
    const second = request({ method: 'POST', path: '/api/state', body: '["second"]' });
    for (let i = 0; i < 3; i++) assert.equal((await request({ path: '/api/heartbeat' })).status, 200);
    conn.socket.write(first.slice(1000));
    await conn.until((t) => t.includes('{"ok":true}'));
    conn.socket.destroy();
    assert.equal((await second).status, 200);
    assert.equal(readFileSync(join(dataDir, 'state.json'), 'utf8'), '["second"]');
    assert.equal(existsSync(join(dataDir, 'state.json.tmp')), false);

    const bodies = ['a', 'b', 'c', 'd'].map((c) => JSON.stringify([c.repeat(3 << 20)]));
    const replies = await Promise.all(bodies.map((body) => request({ method: 'POST', path: '/api/state', body })));
    assert.deepEqual(replies.map((r) => r.status), [200, 200, 200, 200]);
    assert.ok(bodies.includes(readFileSync(join(dataDir, 'state.json'), 'utf8')), 'one whole document');
    assert.equal(existsSync(join(dataDir, 'state.json.tmp')), false);
  });

  test('a save whose body stops arriving is abandoned and the next save is stored', async () => {
    const stalled = rawConnection();
    await stalled.opened;
    stalled.socket.write(`POST /api/state HTTP/1.1\r\nHost: ${ADDRESS}\r\n${ownerHeaderLines()}Content-Length: 100\r\n\r\n{"stalled":`);
    await waitFor(() => existsSync(join(dataDir, 'state.json.tmp')), 'the stalled save to begin');
    // It holds the document's turn until the host gives up on it, 15 s after its last byte.
    const next = request({ method: 'POST', path: '/api/state', body: '["after the stall"]' });
    const answer = await Promise.race([next, sleep(16000).then(() => 'no answer')]);
    assert.equal(answer.status, 200, 'the next save was answered within 16 s');
    await stalled.closed;
    assert.equal(readFileSync(join(dataDir, 'state.json'), 'utf8'), '["after the stall"]');
    assert.equal(existsSync(join(dataDir, 'state.json.tmp')), false);
  });

  test('a body longer than 256 MiB is refused whole and the connection closes', async () => {
    const before = readFileSync(join(dataDir, 'state.json'), 'utf8');
    const limit = 256 * 1024 * 1024;
    const cases = [
      ['valid prefix', Buffer.concat([Buffer.alloc(limit, '1'), Buffer.from('xyz')]), {}],
      ['open arrays', Buffer.alloc(limit + 1024 * 1024, '['), {}],
      ['chunked', Buffer.concat([Buffer.alloc(limit, '1'), Buffer.from('2')]), { 'Transfer-Encoding': 'chunked' }],
    ];
    for (const [name, body, headers] of cases) {
      const r = await request({ method: 'POST', path: '/api/state', headers, body });
      assert.equal(r.status, 400, name);
      assert.equal(r.body.toString(), '{"error":"invalid json"}\n', name);
      assert.equal(r.headers.connection, 'close', name);
      assert.equal(readFileSync(join(dataDir, 'state.json'), 'utf8'), before, name);
    }

    // Chunks that pass the limit only after most of the body went into the temporary file.
    const conn = rawConnection();
    await conn.opened;
    conn.socket.write(`POST /api/state HTTP/1.1\r\nHost: 127.0.0.1:17852\r\n${ownerHeaderLines()}Transfer-Encoding: chunked\r\n\r\n`);
    const chunk = Buffer.alloc(16 * 1024 * 1024, '1');
    for (let sent = 0; sent <= limit; sent += chunk.length) {
      if (conn.closedAt !== null || /\r\n\r\n/.test(conn.text())) break;
      conn.socket.write(`${chunk.length.toString(16)}\r\n`);
      conn.socket.write(chunk);
      if (!conn.socket.write('\r\n')) await Promise.race([new Promise((resolve) => conn.socket.once('drain', resolve)), conn.closed]);
    }
    await conn.until((t) => /\r\n\r\n.*\n$/s.test(t), 30000);
    const [reply] = parseReplies(conn.text());
    assert.equal(reply.status, 400);
    assert.equal(reply.headers.connection, 'close');
    conn.socket.destroy();
    assert.equal(readFileSync(join(dataDir, 'state.json'), 'utf8'), before);
    assert.equal(existsSync(join(dataDir, 'state.json.tmp')), false, 'the temporary file is gone');

    // Exactly the limit is still a document, and it reads back whole.
    const full = Buffer.alloc(limit, '1');
    assert.equal((await request({ method: 'POST', path: '/api/state', body: full })).status, 200);
    assert.equal(statSync(join(dataDir, 'state.json')).size, limit);
    const read = await request({ path: '/api/state' });
    assert.equal(read.headers['content-length'], String(limit));
    assert.ok(read.body.equals(full), 'read back byte for byte');
  });
});

describe('connections', () => {
  const heartbeat = 'GET /api/heartbeat HTTP/1.1\r\nHost: 127.0.0.1:17852\r\n\r\n';

  test('a body that arrives with the next request is read to its length and no further', async () => {
    const doc = '{"pipelined":[1,2,3]}';
    const conn = rawConnection();
    await conn.opened;
    conn.socket.write(`POST /api/state HTTP/1.1\r\nHost: 127.0.0.1:17852\r\n${ownerHeaderLines()}Content-Length: ${doc.length}\r\n\r\n${doc}` +
      `GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:17852\r\n${ownerHeaderLines()}Connection: close\r\n\r\n`);
    await conn.closed;
    const replies = parseReplies(conn.text());
    assert.deepEqual(replies.map((r) => [r.status, r.body]), [[200, '{"ok":true}'], [200, doc]]);
  });

  test('pipelined requests are answered in order on one connection', async () => {
    const conn = rawConnection();
    await conn.opened;
    conn.socket.write(heartbeat + 'HEAD /app.html HTTP/1.1\r\nHost: x\r\n\r\n' +
      'GET /app.html HTTP/1.1\r\nHost: x\r\nRange: bytes=0-4\r\n\r\n' +
      'GET /nope HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n');
    await conn.closed;
    const replies = parseReplies(conn.text(), { heads: [1] });
    assert.deepEqual(replies.map((r) => r.status), [200, 200, 206, 404]);
    assert.equal(replies[0].body, 'ok');
    assert.equal(replies[0].headers.connection, undefined);
    assert.equal(replies[2].body, page().subarray(0, 5).toString('latin1'));
    assert.equal(replies[3].headers.connection, 'close');
  });

  test('100-continue is sent before the body is read', async () => {
    const conn = rawConnection();
    await conn.opened;
    conn.socket.write('POST /api/heartbeat HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nExpect: 100-continue\r\n\r\n');
    await conn.until((t) => t.startsWith('HTTP/1.1 100 Continue\r\n\r\n'), 2000);
    conn.socket.write('hello');
    await conn.until((t) => /\r\n\r\nok$/.test(t));
    assert.match(conn.text(), /^HTTP\/1\.1 100 Continue\r\n\r\nHTTP\/1\.1 200 OK\r\n/);
    conn.socket.destroy();
  });

  test('HTTP/1.0 gets a 1.0 reply and the connection closes', async () => {
    const conn = rawConnection();
    await conn.opened;
    conn.socket.write('GET /api/heartbeat HTTP/1.0\r\n\r\n');
    await conn.closed;
    assert.match(conn.text(), /^HTTP\/1\.0 200 OK\r\n[^]*\r\n\r\nok$/);
  });

  test('a header block over 1 MiB is refused', async () => {
    const conn = rawConnection();
    await conn.opened;
    conn.socket.write(`GET / HTTP/1.1\r\nHost: x\r\nX-Big: ${'a'.repeat(1100 * 1024)}\r\n\r\n`);
    await conn.closed;
    assert.doesNotMatch(conn.text(), /^HTTP\/1\.1 200/);
  });

  test('a header line of 64 KiB or more gets 431 and the connection closes', async () => {
    const cases = [
      ['field', `GET / HTTP/1.1\r\nHost: x\r\nX-Long: ${'a'.repeat(64 * 1024)}\r\n\r\n`],
      ['request line', `GET /${'a'.repeat(70000)} HTTP/1.1\r\nHost: x\r\n\r\n`],
    ];
    for (const [name, head] of cases) {
      const conn = rawConnection();
      await conn.opened;
      conn.socket.write(head);
      await conn.closed;
      assert.match(conn.text(), /^HTTP\/1\.1 431 /, name);
      assert.match(conn.text(), /\r\nConnection: close\r\n/, name);
    }
  });

  test('held-open connections never starve a new one: the one idle longest is closed first', async () => {
    // More idle kept-alive connections than the host has files for.
    const idle = [];
    for (let i = 0; i < 1100; i++) {
      const conn = rawConnection();
      await conn.opened;
      conn.socket.write(heartbeat);
      await conn.until((t) => t.endsWith('\r\n\r\nok'));
      idle.push(conn);
    }
    const r = await request({ path: '/api/state' });
    assert.equal(r.status, 200);
    await idle[0].closed;
    const newest = idle.at(-1);
    newest.socket.write(heartbeat);
    await newest.until((t) => parseReplies(t).length === 2);
    for (const conn of idle) conn.socket.destroy();
  });

  // The timed cases run side by side, so the whole group takes about eight seconds.
  test('the header is timed from its first byte; a slow body and a short idle wait are not', async () => {
    const silent = rawConnection();
    const partial = rawConnection();
    const idle = rawConnection();
    const slowBody = rawConnection();
    await Promise.all([silent.opened, partial.opened, idle.opened, slowBody.opened]);

    partial.socket.write('GET /api/heartbeat HTTP/1.1\r\nHos');
    idle.socket.write(heartbeat);
    const body = '[1, 2, 3, 4, 5, 6, 7]';
    slowBody.socket.write(`POST /api/heartbeat HTTP/1.1\r\nHost: x\r\nContent-Length: ${body.length}\r\n\r\n`);
    const trickle = (async () => {
      for (const c of body) {
        if (slowBody.closedAt !== null) return;
        slowBody.socket.write(c);
        await sleep(350);  // about 7.5 s in all: longer than the header deadline
      }
    })();

    await Promise.all([silent.closed, partial.closed]);
    for (const [name, conn] of [['silent', silent], ['partial header', partial]]) {
      const waited = conn.closedAt - conn.openedAt;
      assert.ok(waited >= 4700 && waited <= 6500, `${name} closed after ${waited} ms`);
      assert.doesNotMatch(conn.text(), /200 OK/, name);
    }
    assert.equal(silent.text(), '');

    await sleep(2000);  // the idle keep-alive connection is now well past the header deadline
    assert.equal(idle.closedAt, null, 'an idle kept-alive connection stays open');
    idle.socket.write(heartbeat);
    await idle.until((t) => parseReplies(t).length === 2);

    await trickle;
    await slowBody.until((t) => t.endsWith('\r\n\r\nok'));
    assert.equal(slowBody.closedAt, null);
    for (const conn of [idle, slowBody]) conn.socket.destroy();
  });
});

describe('start-up', () => {
  test('the serving start opened one window', async () => {
    const lines = (await browserLines(1, 'the window of the serving start')).trimEnd().split('\n');
    assert.equal(lines.length, 1);
    assert.match(lines[0], WINDOW_LINE);
  });

  test('a second start while the first serves opens a window onto it and ends', async () => {
    const second = run(HOST, ['--run'], env);
    const { code } = await second.ended;
    assert.equal(code, 0);
    const lines = (await browserLines(2, 'the window of the second start')).trimEnd().split('\n');
    assert.equal(lines.length, 2);
    const codes = lines.map((line) => line.match(WINDOW_LINE)?.[1]);
    assert.ok(codes[1] && codes[1] !== codes[0], lines[1]);
    assert.equal((await request({ path: '/api/heartbeat' })).status, 200, 'the first instance still serves');
  });
});
