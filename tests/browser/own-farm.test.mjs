// A farmer's own books instead of the demo: the dashboard says the farm shown is the demo only while nothing
// is stored, and "খালি ফার্ম শুরু করুন" on the settings page empties every record list, keeps the settings and
// stores the farm so, against the real host.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { COLLECTIONS } from '../../client/logic/document.js';
import { seed } from '../../client/logic/demo.js';
import { Host, launchBrowser, openSignedIn, waitForShell } from './harness.mjs';
import { ShellPage } from './pages/shell.mjs';
import { SettingsPage } from './pages/settings.mjs';
import { confirmClick, storeAndReload, storedWhen } from './pages/records.mjs';

const DEMO_LINE = "এটি নমুনা ফার্ম; নিজের হিসাব শুরু করতে সেটিংসে 'খালি ফার্ম শুরু করুন' চাপুন।";

describe('starting an own farm', () => {
  let host, browser, page, shell, settings;
  const demoNote = () => page.locator('#demoNote');

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    page = await openSignedIn(browser);
    shell = new ShellPage(page);
    settings = new SettingsPage(page);
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('the dashboard names the demo farm while nothing is stored, and not once anything is saved', async () => {
    assert.equal(await host.readState(), null, 'nothing stored yet');
    assert.equal(await demoNote().textContent(), DEMO_LINE);
    assert.equal(await demoNote().count(), 1, 'one line of its own');
    // Still nothing stored after a reload: the line stays.
    await page.reload();
    await waitForShell(page);
    await demoNote().waitFor();

    await settings.open();
    await settings.fill({ owner: 'আব্দুল করিম' });
    await settings.save();
    await storedWhen(host, (d) => d.settings.owner === 'আব্দুল করিম');
    await shell.open('dashboard');
    await page.locator('#dashRunning').waitFor();
    assert.equal(await demoNote().count(), 0, 'gone after the save');
    await page.reload();
    await waitForShell(page);
    await page.locator('#dashRunning').waitFor();
    assert.equal(await demoNote().count(), 0, 'gone for good once the farm is stored');
  });

  test('an empty farm asks first, then stores every list empty and the settings as they were', async () => {
    const mine = seed();
    mine.settings = {
      ...mine.settings,
      businessName: 'সবুজ খামার',
      owner: 'আব্দুল করিম',
      phone: '01711223344',
      email: 'farm@example.com',
      logo: 'data:image/gif;base64,R0lGODlhAQABAAAAACw=',
      lowFeed: 55,
      lowMedicine: 4,
      mortalityAlert: 7,
    };
    await storeAndReload(page, mine);
    const before = await host.readState();
    assert.ok(COLLECTIONS.every((key) => before[key].length > 0), 'records in every list');
    const account = await host.readAccount();
    await settings.open();
    const stored = await host.readStateText();

    let question = '';
    page.once('dialog', (d) => {
      question = d.message();
      d.dismiss();
    });
    await page.locator('#emptyFarmBtn').click();
    assert.match(question, /খালি ফার্ম/);
    assert.equal(await host.readStateText(), stored, 'declined: nothing changes');

    await confirmClick(page, page.locator('#emptyFarmBtn'));
    const doc = await storedWhen(host, (d) => d.batches.length === 0);
    assert.equal(await shell.toastSays('খালি ফার্ম শুরু হয়েছে'), false);
    assert.deepEqual(doc, { ...emptyLists(), version: 1, settings: before.settings });
    assert.equal(await settings.input('owner').inputValue(), 'আব্দুল করিম');
    assert.equal(await page.locator('#brandName').textContent(), 'সবুজ খামার');
    assert.deepEqual(await host.readAccount(), account, 'the account stays');
    assert.equal(await page.locator('#authGate').isVisible(), false, 'still signed in');

    // The dashboard of the empty farm: zeros, and no demo line, since the farm is stored.
    await shell.open('dashboard');
    await page.locator('#dashRunning .empty').waitFor();
    assert.equal(await page.locator('#content .stat .value').first().textContent(), '০ পাখি');
    assert.equal(await demoNote().count(), 0);
  });
});

function emptyLists() {
  return Object.fromEntries(COLLECTIONS.map((key) => [key, []]));
}
