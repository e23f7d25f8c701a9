// Windows left open while a newer version takes over: the old host steps down, the new one serves the
// same farm, and each window sees the version change at its next heartbeat. A window without an unsaved
// form loads the new program's page by itself; one with a form keeps it, saves it to the new host, and
// loads the page once the form is gone. KAVREL_NEXT_HOST is a second build of a newer version.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import path from 'node:path';
import { Host, launchBrowser, openApp, openSignedIn, signIn } from './harness.mjs';
import { fillForm, submitForm, dialogClosed, storedWhen } from './pages/records.mjs';
import { NEXT_HOST, processesOf, waitFor } from '../integration/support.mjs';

const skip = !NEXT_HOST && 'no second build of a newer version (KAVREL_NEXT_HOST)';

let host, browser;

before(async () => {
  if (skip) return;
  host = await Host.create();
  browser = await launchBrowser();
});

after(async () => {
  if (skip) return;
  await browser?.close();
  const installed = path.join(host.localAppData, 'Trevano', 'PoultryFarm', 'KavrelPoultryFarm');
  for (const { pid } of await processesOf(installed)) process.kill(pid, 'SIGKILL');
  await host?.stop();
});

// Marks the page, so that a load of the page shows as the mark gone.
const mark = (page) => page.evaluate(() => (window.__sameLoad = true));
const sameLoad = (page) => page.evaluate(() => window.__sameLoad === true);

// The page's next heartbeat that names `version`, answered and handled.
async function beatNaming(page, version) {
  await page.waitForResponse(
    (res) => res.url().endsWith('/api/heartbeat') && res.headers()['x-kavrel-version'] === version,
    { timeout: 20000 },
  );
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
}

test('an update reloads the windows without an unsaved form and keeps the form of the other', { skip }, async () => {
  const idle = await openSignedIn(browser);
  const { page: busy } = await openApp(browser);
  await signIn(busy);
  await busy.locator('#sidebar .navbtn[data-page="sheds"]').click();
  await busy.locator('#addShed').click();
  const name = 'আপডেটের সময়ের শেড';
  await fillForm(busy, { name, capacity: '800' });
  for (const page of [idle, busy]) await mark(page);
  const oldVersion = (await fetch('http://127.0.0.1:17852/api/heartbeat')).headers.get('x-kavrel-version');

  // The newer program started from where it was downloaded, as the user would start it.
  const env = { ...process.env, LOCALAPPDATA: host.localAppData, HOME: host.root, PATH: `${host.stubDir}:${process.env.PATH}` };
  const started = spawn(NEXT_HOST, [], { env, stdio: 'ignore' });
  assert.equal(await new Promise((resolve) => started.on('exit', resolve)), 0);
  const newVersion = await waitFor(
    async () => {
      const named = await fetch('http://127.0.0.1:17852/api/heartbeat')
        .then((res) => res.headers.get('x-kavrel-version'))
        .catch(() => null);
      return named !== oldVersion && named;
    },
    'the new version to serve',
    20000,
  );

  await waitFor(async () => !(await sameLoad(idle).catch(() => true)), 'the idle window to load the new page', 20000);
  await idle.locator('#sidebar .navbtn').first().waitFor();

  await beatNaming(busy, newVersion);
  assert.equal(await sameLoad(busy), true, 'the window with a form stays as it is');
  assert.equal(await busy.locator('#modal [name="name"]').inputValue(), name);
  await submitForm(busy);
  await dialogClosed(busy);
  const doc = await storedWhen(host, (d) => d?.sheds?.some((s) => s.name === name));
  assert.equal(doc.sheds[0].name, name);
  await waitFor(async () => !(await sameLoad(busy).catch(() => true)), 'the window to load once its form is saved', 20000);
});
