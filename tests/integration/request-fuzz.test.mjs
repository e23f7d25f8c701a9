// Malformed raw requests against the real host: a few thousand seeded cases of tools/fuzz/requests.mjs
// (broken request lines, huge and repeated headers, bad chunk sizes and lengths, early closes,
// pipelined garbage, slow senders) must leave the host answering and the stored documents as they
// were. The long run of the same cases is tools/fuzz/request-fuzz.mjs. Run inside tools/in-private-net.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { join } from 'node:path';
import { HOST_BINARY, heartbeat, request, run, stubBrowsers, tempDir, waitForHost } from './support.mjs';
import { fuzzRequests, storeContents } from '../../tools/fuzz/requests.mjs';

let dir;
let host;
let dataDir;

before(async () => {
  dir = tempDir('kavrel-fuzz-');
  const bin = stubBrowsers(dir, join(dir, 'browser.log'));
  host = run(HOST_BINARY, ['--run'], {
    PATH: `${bin}:${process.env.PATH}`, LOCALAPPDATA: join(dir, 'lad'), HOME: dir, XDG_DATA_HOME: '', XDG_CONFIG_HOME: '',
  });
  dataDir = join(dir, 'lad', 'Trevano', 'PoultryFarm', 'data');
  await waitForHost();
});

after(async () => {
  host?.kill();
  await host?.ended;
  await rm(dir, { recursive: true, force: true });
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
