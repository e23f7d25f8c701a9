// Malformed raw requests against the real host: a few thousand seeded cases of tools/fuzz/requests.mjs
// (broken request lines, huge and repeated headers, bad chunk sizes and lengths, early closes,
// pipelined garbage, slow senders) must leave the host answering and the stored documents as they
// were, and bodies at the size limit are stored or refused whole. The long run of the same cases is
// tools/fuzz/request-fuzz.mjs. Run inside tools/in-private-net.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import { writeFileSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import { join } from 'node:path';
import {
  HOST_BINARY, heartbeat, ownerHeaderLines, request, run, stubBrowsers, tempDir, waitFor, waitForHost,
} from './support.mjs';
import { BODY_CAP, fuzzRequests, limitBodies, memoryOf, storeContents } from '../../tools/fuzz/requests.mjs';

let dir;
let host;
let dataDir;

before(async () => {
  dir = tempDir('kavrel-fuzz-');
  const bin = stubBrowsers(dir, join(dir, 'browser.log'));
  host = run(HOST_BINARY, ['--run'], {
    PATH: `${bin}:${process.env.PATH}`, LOCALAPPDATA: join(dir, 'lad'), HOME: dir,
    XDG_DATA_HOME: '', XDG_CONFIG_HOME: '',
  });
  dataDir = join(dir, 'lad', 'Trevano', 'PoultryFarm', 'data');
  await waitForHost();
});

after(async () => {
  host?.kill();
  await host?.ended;
  await rm(dir, { recursive: true, force: true });
});

// A client may announce a body of up to the limit and then send almost nothing; the host must not set
// the announced size aside before the bytes come.
test('an announced body that never comes takes no memory up front', async () => {
  const announced = BODY_CAP;
  const connections = 4;
  const before = memoryOf(host.pid).peak;
  const sockets = await Promise.all(Array.from({ length: connections }, () => new Promise((resolve) => {
    const socket = net.connect(17852, '127.0.0.1', () => {
      socket.write(`POST /api/state HTTP/1.1\r\nHost: 127.0.0.1:17852\r\n${ownerHeaderLines()}Content-Length: ${announced}\r\n\r\n{"a":`);
      resolve(socket);
    });
    socket.on('error', () => {});
    socket.received = '';
    socket.on('data', (d) => (socket.received += d.toString('latin1')));
  })));
  // Once the body breaks off the host answers; by then it has done whatever it would set aside.
  for (const socket of sockets) socket.end();
  await waitFor(() => sockets.every((s) => s.received.startsWith('HTTP/1.1 400')), 'the refusals');
  const grown = memoryOf(host.pid).peak - before;
  assert.ok(grown < (connections * announced) / 1024 / 4, `the host's peak memory grew by ${grown} KiB`);
});

// Sends a chunked save that opens `start` and then one line that never ends, `bytes` long, stopping once the
// host answers or closes. Resolves with the reply's status (null for none).
function endlessLine(start, bytes) {
  return new Promise((resolve) => {
    const socket = net.connect(17852, '127.0.0.1');
    let received = '';
    let closed = false;
    socket.on('data', (d) => (received += d.toString('latin1')));
    socket.on('error', () => {}); // the host may reset a body it already refused
    socket.on('close', () => {
      closed = true;
      socket.emit('drain');
      resolve(/^HTTP\/1\.1 (\d+)/.exec(received)?.[1] ?? null);
    });
    socket.on('connect', async () => {
      socket.write(`POST /api/state HTTP/1.1\r\nHost: 127.0.0.1:17852\r\n${ownerHeaderLines()}Transfer-Encoding: chunked\r\n\r\n${start}`);
      const piece = Buffer.alloc(1024 * 1024, 'e');
      for (let sent = 0; sent < bytes && !closed && received === ''; sent += piece.length)
        if (!socket.write(piece)) await new Promise((go) => socket.once('drain', go));
      if (!closed) socket.end();
    });
  });
}

// The lines that frame a chunked body must be held whole to be read: however long one grows, the host
// refuses it early and its memory stays where it was.
test("a chunk line or trailer that never ends is refused with the host's memory unchanged", async () => {
  for (const [shape, start] of [['chunk extension', '1;'], ['trailer line', '0\r\nX-Trailer: ']]) {
    writeFileSync(`/proc/${host.pid}/clear_refs`, '5'); // the peak is measured from here
    const before = memoryOf(host.pid).peak;
    const status = await endlessLine(start, BODY_CAP);
    const grown = memoryOf(host.pid).peak - before;
    assert.equal(status, '400', shape);
    assert.ok(grown < 32 * 1024, `${shape}: the host's peak memory grew by ${grown} KiB`);
  }
  assert.ok(await heartbeat());
});

test('malformed requests store nothing and leave the host answering', async () => {
  const stored = '{"version":1,"sheds":[{"id":"SH1"}]}';
  assert.equal((await request({ method: 'POST', path: '/api/state', body: stored })).status, 200);

  const stats = await fuzzRequests({ seed: 20261215, count: 3000, concurrency: 6, slow: 1 });

  assert.deepEqual(stats.examples, []);
  assert.ok(await heartbeat());
  const store = storeContents(dataDir);
  assert.equal(store.state?.toString(), stored);
  assert.equal(store.account, null);
  assert.deepEqual(store.temporary, []);
  // The drill did reach the document handler, or its refusals would prove nothing.
  assert.ok(stats.statuses[400] > 300, JSON.stringify(stats.statuses));
});

// Streamed, never held whole: one case per size (just under, at, just over the limit), each framed another way
// (announced, chunked, cut short); the long run sends every size with every framing.
test('a body just under or at the limit is stored whole, and one past it or cut short is refused', async () => {
  const { results, failures } = await limitBodies({ seed: 20261215, dataDir, everyFraming: false });
  assert.deepEqual(failures, []);
  assert.deepEqual(
    results.map((c) => [c.size - BODY_CAP <= 0, c.framing, c.stored]),
    [[true, 'announced', true], [true, 'chunked', true], [false, 'cut short', false]],
  );
  assert.ok(await heartbeat());
});
