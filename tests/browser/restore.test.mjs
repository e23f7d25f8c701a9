// Restoring files that are no backup of a farm: huge, cut short, nested without end, or of the wrong shape.
// Each is refused with the same words, the stored farm keeps its bytes, the window its farm, and the window
// goes on answering. A sound backup whose save the host refuses says that the save failed, never that the file
// is bad, and leaves the farm as it was.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, open, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { ShellPage } from './pages/shell.mjs';
import { storeAndReload } from './pages/records.mjs';
import { seed } from '../../client/logic/demo.js';
import { TOO_LARGE } from '../../client/logic/docsize.js';
import { NOT_SAVED } from '../../client/app/storage.js';

const REFUSED = 'ব্যাকআপ ফাইল সঠিক নয়';
const FARM_NAME = 'পাহাড়ি খামার';

describe('restore of a backup that is bad or cannot be saved', () => {
  let host, browser, page, shell, files, farm;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    page = await openSignedIn(browser);
    shell = new ShellPage(page);
    files = await mkdtemp(path.join(tmpdir(), 'kavrel-bad-backups-'));
    farm = seed();
    farm.settings.businessName = FARM_NAME;
    farm.sheds.unshift({ id: 'SH-9', name: 'উত্তর শেড', capacity: 500, note: '' });
    await storeAndReload(page, farm);
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
    if (files) await rm(files, { recursive: true, force: true });
  });

  const file = async (name, content) => {
    const at = path.join(files, name);
    await writeFile(at, typeof content === 'string' ? content : JSON.stringify(content));
    return at;
  };

  // About 60 MB of JSON, written in pieces so the test itself stays small in memory.
  async function hugeFile(name, head, row, tail, rows) {
    const at = path.join(files, name);
    const out = await open(at, 'w');
    await out.write(head);
    const chunk = Array.from({ length: 1000 }, () => row).join(',');
    for (let i = 0; i < rows / 1000; i++) await out.write(i ? `,${chunk}` : chunk);
    await out.write(tail);
    await out.close();
    return at;
  }

  test('every bad file is refused, and the farm on disk and on screen stays as it was', async () => {
    const stored = await host.readStateText();
    const bigFarm = JSON.stringify({
      ...farm,
      expenses: Array.from({ length: 20000 }, (_, i) => ({ ...farm.expenses[0], id: `X-${i}` })),
    });
    const deep = 200000;
    const row = JSON.stringify({ id: 'R-1', name: 'সারি', note: 'x'.repeat(40) });
    const cases = [
      ['60 MB of JSON that is no farm', await hugeFile('huge.json', '{"rows":[', row, ']}', 850000)],
      ['60 MB of a farm cut short', await hugeFile('huge-cut.json', '{"settings":{},"batches":[', row, '', 850000)],
      ['a big farm cut in the middle', await file('cut.json', bigFarm.slice(0, bigFarm.length / 2))],
      ['a farm cut after one byte', await file('one.json', '{')],
      ['an empty file', await file('empty.json', '')],
      ['nested lists cut short', await file('deep-cut.json', '['.repeat(deep))],
      ['nested lists, whole', await file('deep.json', `${'['.repeat(deep)}${']'.repeat(deep)}`)],
      [
        'a farm with nesting too deep to save',
        await file('deep-farm.json', `{"settings":{},"batches":[],"x":${'['.repeat(deep)}${']'.repeat(deep)}}`),
      ],
      ['a list', await file('list.json', [farm])],
      ['a text', await file('text.json', '"farm"')],
      ['a number', await file('number.json', '42')],
      ['null', await file('null.json', 'null')],
      ['no batches', await file('no-batches.json', { settings: farm.settings, sheds: farm.sheds })],
      ['settings a text', await file('settings-text.json', { ...farm, settings: 'Kavrel' })],
      ['settings a list', await file('settings-list.json', { ...farm, settings: [farm.settings] })],
      ['batches not a list', await file('batches-object.json', { ...farm, batches: { 'B-1': farm.batches[0] } })],
      ['a null among the batches', await file('null-batch.json', { ...farm, batches: [null, ...farm.batches] })],
      ['a text among the sales', await file('text-sale.json', { ...farm, sales: ['S-1'] })],
    ];
    for (const [what, at] of cases) {
      await page.evaluate(() => document.getElementById('toast').classList.add('hidden'));
      await shell.restore(at);
      assert.equal(await shell.toastSays(REFUSED), true, what);
      assert.equal(await page.inputValue('#restoreInput'), '', what);
      assert.equal(await host.readStateText(), stored, what);
      assert.equal(await shell.brandName.textContent(), FARM_NAME, what);
      // The window goes on answering: another page opens and shows the farm that was there.
      await shell.open('sheds');
      await page.locator('#content tbody tr', { hasText: 'উত্তর শেড' }).waitFor();
      await shell.open('dashboard');
      assert.equal(await shell.pageTitle.textContent(), 'ড্যাশবোর্ড', what);
    }
  });

  test('a sound backup whose save fails says the save failed, and the farm stays as it was', async () => {
    const other = seed();
    other.settings.businessName = 'সবুজ খামার';
    other.sheds.unshift({ id: 'SH-8', name: 'দক্ষিণ শেড', capacity: 300, note: '' });
    const at = await file('sound.json', other);
    const stored = await host.readStateText();
    await shell.open('sheds');
    const failures = [
      ['a full disk', (route) => route.fulfill({ status: 507, body: '"full"' }), `${NOT_SAVED} (Local app service error 507)`],
      ['a farm over the limit', (route) => route.fulfill({ status: 400, body: '{"error":"invalid json"}' }), TOO_LARGE],
      ['the host gone', (route) => route.abort('connectionreset'), NOT_SAVED],
    ];
    for (const [what, answer, says] of failures) {
      await page.route('**/api/state', (route) => (route.request().method() === 'POST' ? answer(route) : route.continue()));
      await page.evaluate(() => document.getElementById('toast').classList.add('hidden'));
      await shell.restore(at);
      assert.equal(await shell.toastSays(says), true, what);
      assert.equal((await shell.toast.textContent()).includes(REFUSED), false, what);
      assert.equal(await page.inputValue('#restoreInput'), '', what);
      await page.unrouteAll();
      assert.equal(await host.readStateText(), stored, what);
      assert.equal(await shell.brandName.textContent(), FARM_NAME, what);
      // The farm in memory is the one before: the page drawn again from it shows its shed, not the backup's.
      await shell.open('dashboard');
      await shell.open('sheds');
      await page.locator('#content tbody tr', { hasText: 'উত্তর শেড' }).waitFor();
      assert.equal(await page.locator('#content', { hasText: 'দক্ষিণ শেড' }).count(), 0, what);
    }

    // The same file, chosen again once the host takes saves, restores.
    await shell.restore(at);
    assert.equal(await shell.toastSays('রিস্টোর সম্পন্ন'), false);
    assert.equal(await shell.brandName.textContent(), 'সবুজ খামার');
    await page.locator('#content tbody tr', { hasText: 'দক্ষিণ শেড' }).waitFor();
    assert.equal((await host.readState()).settings.businessName, 'সবুজ খামার');
  });
});
