// A page of another site (here 127.0.0.2) that makes the browser send requests to the host without
// CORS: the host answers none of them and does not even read the farm, while the program's own window
// and a link that opens it keep working.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { Host, launchBrowser, openApp, registerAndSignIn, waitForShell, ORIGIN } from './harness.mjs';
import { waitFor } from '../integration/support.mjs';

const FOREIGN_PAGE = `<!doctype html>
<a id="open" href="${ORIGIN}/">open the farm</a>
<script>
  const asked = ['/api/state', '/poultry-app.js', '/api/heartbeat'];
  Promise.allSettled(asked.map((p) => fetch('${ORIGIN}' + p, { mode: 'no-cors', cache: 'no-store' })))
    .then(() => { window.asked = true; });
</script>`;

// Bytes the host process has read through system calls so far (files and sockets alike).
async function bytesRead(pid) {
  const io = await readFile(`/proc/${pid}/io`, 'utf8');
  return Number(/^rchar: (\d+)$/m.exec(io)[1]);
}

describe('other sites', () => {
  let host, browser, app, foreign, foreignUrl;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    ({ page: app } = await openApp(browser));
    await registerAndSignIn(app);
    foreign = http.createServer((req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end(FOREIGN_PAGE);
    });
    await new Promise((resolve) => foreign.listen(0, '127.0.0.2', resolve));
    foreignUrl = `http://127.0.0.2:${foreign.address().port}/`;
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
    foreign?.close();
  });

  test('no-cors requests get nothing and cost no read of the farm; a link still opens the program', async () => {
    // A farm stored by the window, made large enough that a read of it would show.
    const stateFile = path.join(host.dataDir, 'state.json');
    await app.evaluate(async () => {
      const res = await fetch('/api/state', {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ version: 1 }),
      });
      if (!res.ok) throw new Error(`save: ${res.status}`);
    });
    const padding = ' '.repeat(8 << 20);
    await writeFile(stateFile, (await readFile(stateFile, 'utf8')) + padding);

    const context = await browser.newContext();
    const visitor = await context.newPage();
    const answered = [];
    visitor.on('response', (r) => {
      if (r.url().startsWith(ORIGIN)) answered.push([new URL(r.url()).pathname, r.status()]);
    });
    const before = await bytesRead(host.proc.pid);
    await visitor.goto(foreignUrl);
    await visitor.waitForFunction(() => window.asked === true);
    await waitFor(() => answered.length === 3, 'the three replies');
    const read = (await bytesRead(host.proc.pid)) - before;

    assert.deepEqual(answered.sort(), [['/api/heartbeat', 403], ['/api/state', 403], ['/poultry-app.js', 403]]);
    assert.ok(read < 1 << 20, `the host read ${read} bytes`);

    // A link on that site opens the program's page, but not the farm: only the program's own window gets in.
    await visitor.locator('#open').click();
    await visitor.locator('#toast:not(.hidden)', { hasText: 'প্রোগ্রামটি আবার খুলুন' }).waitFor();
    assert.equal(new URL(visitor.url()).origin, ORIGIN);
    await context.close();
  });

  test('the app window keeps working', async () => {
    await app.reload();
    await waitForShell(app);
    const replies = await app.evaluate(async () => {
      const state = await fetch('/api/state');
      const beat = await fetch('/api/heartbeat', { method: 'POST' });
      return [state.status, (await state.text()).trim(), await beat.text()];
    });
    assert.deepEqual(replies, [200, '{"version":1}', 'ok']);
  });
});
