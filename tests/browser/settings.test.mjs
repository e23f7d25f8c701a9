// The settings page against the real host: saved settings in the stored file and in the window, the logo
// shrunk to a JPEG (transparent areas white), failed saves that leave the farm as stored, and the demo reset.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { seed } from '../../client/logic/demo.js';
import { DATA_FOLDER_LABEL, VERSION_LABEL } from '../../client/logic/settings.js';
import { APP_URL, Host, launchBrowser, openSignedIn, waitForShell } from './harness.mjs';
import { ShellPage } from './pages/shell.mjs';
import { SettingsPage } from './pages/settings.mjs';
import { confirmClick, storeAndReload, storedWhen } from './pages/records.mjs';

/** A PNG drawn by the browser: red, over the whole picture or only its left half (the rest transparent). */
async function pngFile(page, width, height, { leftHalfOnly = false } = {}) {
  const dataUrl = await page.evaluate(
    ([w, h, half]) => {
      const canvas = document.createElement('canvas');
      canvas.width = w;
      canvas.height = h;
      const ctx = canvas.getContext('2d');
      ctx.fillStyle = '#dc2626';
      ctx.fillRect(0, 0, half ? w / 2 : w, h);
      return canvas.toDataURL('image/png');
    },
    [width, height, leftHalfOnly],
  );
  return { name: 'logo.png', mimeType: 'image/png', buffer: Buffer.from(dataUrl.split(',')[1], 'base64') };
}

/** Width, height and the colours at the given points of a picture, decoded by the browser. */
function inspect(page, src, points = []) {
  return page.evaluate(
    async ([s, pts]) => {
      const img = new Image();
      img.src = s;
      await img.decode();
      const canvas = document.createElement('canvas');
      canvas.width = img.naturalWidth;
      canvas.height = img.naturalHeight;
      const ctx = canvas.getContext('2d');
      ctx.drawImage(img, 0, 0);
      const colours = pts.map(([x, y]) => [...ctx.getImageData(x, y, 1, 1).data.slice(0, 3)]);
      return { size: [img.naturalWidth, img.naturalHeight], colours };
    },
    [src, points],
  );
}

const near = ([r, g, b], [R, G, B]) => Math.abs(r - R) < 16 && Math.abs(g - G) < 16 && Math.abs(b - B) < 16;

describe('settings page', () => {
  let host, browser, page, shell, settings;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    page = await openSignedIn(browser);
    shell = new ShellPage(page);
    settings = new SettingsPage(page);
    await settings.open();
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  const text = (sel) => page.locator(sel).textContent();

  test('the footer and the page name the version the host names in its heartbeat, and the farm\'s folder', async () => {
    const beat = await fetch(`${APP_URL}api/heartbeat`, { method: 'POST' });
    const version = beat.headers.get('X-Kavrel-Version');
    assert.match(version, /^\d+\.\d+\.\d+$/);
    assert.equal(await text('#footerVersion'), `V${version} POULTRY FARM DESKTOP • Trevano`);
    // The folder comes from the host once it answers; the line shows what the host stores the farm in.
    await page.locator('#programFacts .reportline', { hasText: host.dataDir }).waitFor();
    const lines = await page.locator('#programFacts .reportline').evaluateAll((ls) =>
      ls.map((l) => [...l.children].map((c) => c.textContent)),
    );
    assert.deepEqual(lines, [
      [VERSION_LABEL, version],
      [DATA_FOLDER_LABEL, host.dataDir],
    ]);
  });

  test('saved settings are stored trimmed and shown in the brand bar, profile, titles and sign-in gate', async () => {
    assert.equal(await settings.input('businessName').inputValue(), 'Kavrel Poultry Farm');
    await settings.fill({
      businessName: '  সবুজ <খামার>  ',
      tagline: ' ডিম ও মুরগী ',
      owner: ' আব্দুল করিম ',
      phone: ' 01711223344 ',
      address: ' শ্রীমঙ্গল, মৌলভীবাজার ',
      tradeLicense: ' TL-42 ',
      email: 'farm@example.com',
      lowFeed: '',
      lowMedicine: '12.5',
      mortalityAlert: '0',
      invoiceNote: '  আবার আসবেন।\n',
    });
    await settings.save();
    const doc = await storedWhen(host, (d) => d.settings.owner === 'আব্দুল করিম');
    assert.deepEqual(doc.settings, {
      ...seed().settings,
      businessName: 'সবুজ <খামার>',
      tagline: 'ডিম ও মুরগী',
      owner: 'আব্দুল করিম',
      phone: '01711223344',
      address: 'শ্রীমঙ্গল, মৌলভীবাজার',
      tradeLicense: 'TL-42',
      email: 'farm@example.com',
      lowFeed: 0,
      lowMedicine: 12.5,
      mortalityAlert: 0,
      invoiceNote: 'আবার আসবেন।',
    });
    assert.equal(await shell.toastSays('সেটিংস সংরক্ষণ হয়েছে'), false);
    assert.deepEqual(
      await Promise.all(
        ['#brandName', '#brandTagline', '#profileOwner', '#profilePhone', '#profilePlace', '#authBusinessName',
          '#authBusinessTagline', '#windowTitle'].map(text),
      ),
      ['সবুজ <খামার>', 'ডিম ও মুরগী', 'মালিক: আব্দুল করিম', '01711223344', 'শ্রীমঙ্গল, মৌলভীবাজার', 'সবুজ <খামার>',
        'ডিম ও মুরগী', 'সবুজ <খামার> — সেটিংস'],
    );
    assert.equal(await page.title(), 'সবুজ <খামার> — মুরগীর ফার্ম ম্যানেজমেন্ট');
    assert.equal(await settings.input('businessName').inputValue(), 'সবুজ <খামার>'); // drawn again from the farm

    // Cleared name, tagline, owner, phone and address: the window falls back where it has a fallback.
    await settings.fill({ businessName: ' ', tagline: '', owner: '', phone: '', address: '' });
    await settings.save();
    await storedWhen(host, (d) => d.settings.businessName === '' && d.settings.owner === '');
    await page.locator('#profileOwner', { hasText: 'ফার্মের মালিক' }).waitFor();
    assert.deepEqual(
      await Promise.all(
        ['#brandName', '#brandTagline', '#profilePhone', '#profilePlace', '#authBusinessName', '#authBusinessTagline',
          '#windowTitle'].map(text),
      ),
      ['', 'মুরগীর ফার্ম ব্যবস্থাপনা', '—', '—', '', 'মুরগীর ফার্ম ব্যবস্থাপনা', 'Kavrel Poultry Farm — সেটিংস'],
    );
    assert.equal(await page.title(), 'Kavrel Poultry Farm — মুরগীর ফার্ম ম্যানেজমেন্ট');
    // Loading again does not bring the demo name back: the key is stored, empty.
    await page.reload();
    await waitForShell(page);
    assert.equal(await text('#brandName'), '');
    assert.equal(await page.title(), 'Kavrel Poultry Farm — মুরগীর ফার্ম ম্যানেজমেন্ট');
  });

  test('a logo is stored as a shrunk JPEG, transparent areas white; the box brings the built-in logo back', async () => {
    await settings.open();
    await settings.chooseLogo(await pngFile(page, 3000, 1500));
    await settings.save();
    const large = (await storedWhen(host, (d) => d.settings.logo !== '')).settings.logo;
    assert.match(large, /^data:image\/jpeg;base64,/);
    assert.deepEqual((await inspect(page, large)).size, [720, 360]);
    await page.locator('#brandLogo').and(page.locator(`[src="${large}"]`)).waitFor({ state: 'attached' });
    for (const id of ['#profileLogo', '#mobileAuthLogo', '#settingsForm .settings-logo-preview']) {
      assert.equal(await page.locator(id).getAttribute('src'), large, id);
    }
    assert.equal(await page.locator('#authLogo').getAttribute('src'), 'login-poultry.webp');

    // A chosen file wins over the ticked box; its transparent right half comes out white.
    await settings.chooseLogo(await pngFile(page, 400, 300, { leftHalfOnly: true }));
    await settings.resetLogo.check();
    await settings.save();
    const clear = (await storedWhen(host, (d) => d.settings.logo !== large)).settings.logo;
    assert.match(clear, /^data:image\/jpeg;base64,/);
    const { size, colours } = await inspect(page, clear, [[100, 150], [300, 150], [399, 0]]);
    assert.deepEqual(size, [400, 300]); // never enlarged
    assert.ok(near(colours[0], [220, 38, 38]), `red where it was red: ${colours[0]}`);
    assert.ok(near(colours[1], [255, 255, 255]) && near(colours[2], [255, 255, 255]), `white: ${colours.slice(1)}`);

    // Neither a picture nor the box (an empty file is no picture): the stored logo stays.
    await settings.chooseLogo({ name: 'empty.png', mimeType: 'image/png', buffer: Buffer.alloc(0) });
    await settings.fill({ tagline: 'নতুন লাইন' });
    await settings.save();
    assert.equal((await storedWhen(host, (d) => d.settings.tagline === 'নতুন লাইন')).settings.logo, clear);

    await settings.resetLogo.check();
    await settings.save();
    await storedWhen(host, (d) => d.settings.logo === '');
    await page.locator('#brandLogo').and(page.locator(`[src="${APP_URL}brand-logo.webp"]`)).waitFor({ state: 'attached' });
    assert.equal(await settings.preview.getAttribute('src'), `${APP_URL}brand-logo.webp`);
  });

  test('a save that fails, or a logo file that cannot be read, leaves the farm as stored', async () => {
    await settings.open();
    const before = await host.readStateText();
    const name = await text('#brandName');

    // The browser refuses a malformed e-mail address itself; the final check below shows nothing was stored.
    await settings.fill({ email: 'খামার@' });
    await settings.submit();
    assert.equal(await settings.input('email').evaluate((el) => el.validity.valid), false);
    await settings.fill({ email: '' });

    await page.route('**/api/state', (route) =>
      route.request().method() === 'POST' ? route.fulfill({ status: 507, body: '"full"' }) : route.continue(),
    );
    await settings.fill({ businessName: 'হারানো নাম', lowFeed: '55' });
    await settings.submit();
    assert.equal(await shell.toastSays('Local app service error 507'), true);
    await page.unrouteAll();
    assert.equal(await settings.input('businessName').inputValue(), 'হারানো নাম'); // the user's input stays
    assert.equal(await text('#brandName'), name);

    const dir = await mkdtemp(path.join(tmpdir(), 'kavrel-logo-'));
    const file = path.join(dir, 'gone.png');
    await writeFile(file, (await pngFile(page, 40, 40)).buffer);
    await settings.chooseLogo(file);
    await rm(dir, { recursive: true });
    await settings.submit();
    assert.equal(await shell.toastSays('লোগো ফাইল পড়া যায়নি'), true);

    assert.equal(await host.readStateText(), before);
    // The farm in memory is the stored one: the page drawn again shows the stored values.
    await settings.open();
    assert.equal(await settings.input('businessName').inputValue(), '');
    assert.equal(await settings.input('lowFeed').inputValue(), '0');
  });

  test('the demo reset asks first: declined changes nothing, accepted stores the demo farm and shows it', async () => {
    const mine = await host.readState();
    mine.batches = [];
    mine.settings.businessName = 'আমার খামার';
    await storeAndReload(page, mine);
    await settings.open();
    const before = await host.readStateText();
    const account = await host.readAccount();

    let question = '';
    page.once('dialog', (d) => {
      question = d.message();
      d.dismiss();
    });
    await settings.resetButton.click();
    assert.equal(question, 'সব Local data মুছে ডেমো ডেটা ফেরত আনবেন?');
    assert.equal(await host.readStateText(), before);
    assert.equal(await text('#brandName'), 'আমার খামার');

    await confirmClick(page, settings.resetButton);
    const doc = await storedWhen(host, (d) => d.batches.length === 2);
    assert.deepEqual(doc, seed());
    assert.equal(await shell.toastSays('ডেমো ডেটা রিসেট হয়েছে'), false);
    assert.deepEqual(
      await Promise.all(['#brandName', '#brandTagline', '#profileOwner', '#profilePhone', '#profilePlace'].map(text)),
      ['Kavrel Poultry Farm', 'মুরগীর ফার্মের সম্পূর্ণ স্মার্ট ব্যবস্থাপনা', 'মালিক: মোঃ রফিকুল ইসলাম', '01700000000',
        'মৌলভীবাজার, সিলেট'],
    );
    assert.equal(await settings.input('businessName').inputValue(), 'Kavrel Poultry Farm');
    // The account and the session stay.
    assert.deepEqual(await host.readAccount(), account);
    assert.equal(await page.locator('#authGate').isVisible(), false);
  });
});
