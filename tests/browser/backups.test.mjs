// The automatic backups from the user's side: after a demo reset the farm it replaced is a file in the
// Documents folder, and the Restore button takes that file as it is and shows the farm again.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { seed } from '../../client/logic/demo.js';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { waitFor } from '../integration/support.mjs';
import { ShellPage } from './pages/shell.mjs';
import { SettingsPage } from './pages/settings.mjs';
import { confirmClick, storeAndReload, storedWhen } from './pages/records.mjs';

describe('automatic backups (desktop)', () => {
  let host, browser, page;

  before(async () => {
    host = await Host.create();
    await mkdir(path.join(host.root, 'Documents')); // the harness's HOME has none of its own
    browser = await launchBrowser();
    page = await openSignedIn(browser);
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('the farm replaced by a demo reset comes back through Restore from the Documents folder', async () => {
    const shell = new ShellPage(page);
    const settings = new SettingsPage(page);
    const mine = seed();
    mine.settings.businessName = 'আমার খামার';
    mine.batches = [{ ...mine.batches[0], id: 'B-MINE', batchNo: 'মার্চ-২৬' }];
    await storeAndReload(page, mine);
    assert.equal(await shell.brandName.textContent(), 'আমার খামার');

    await settings.open();
    await confirmClick(page, settings.resetButton);
    // The reply to the save arrives after the file is in place; the brand bar changes only then.
    assert.equal(await shell.toastSays('ডেমো ডেটা রিসেট হয়েছে'), false);
    assert.equal(await shell.brandName.textContent(), 'Kavrel Poultry Farm');
    await storedWhen(host, (d) => d.settings.businessName === 'Kavrel Poultry Farm', 'the demo farm');

    const folder = path.join(host.root, 'Documents', 'Kavrel Poultry Farm', 'Backups');
    const names = () => readdir(folder).then((n) => n.filter((f) => f.endsWith('.json')), () => []);
    const [copy] = await waitFor(async () => (await names()).length === 1 && names(), 'the copy in Documents');
    assert.deepEqual(JSON.parse(await readFile(path.join(folder, copy), 'utf8')), mine);

    await shell.restore(path.join(folder, copy));
    assert.equal(await shell.toastSays('রিস্টোর সম্পন্ন'), false);
    assert.equal(await shell.brandName.textContent(), 'আমার খামার');
    const restored = (d) => d.settings.businessName === 'আমার খামার';
    const stored = await storedWhen(host, restored, 'the restored farm');
    assert.deepEqual(stored.batches.map((b) => b.id), ['B-MINE']);
  });
});
