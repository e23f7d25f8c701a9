// The batches page against the real host: cards, the form with its picture, edits and deletes, checked on
// the stored document. The browser's clock is fixed, so ages in days are known.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { BatchesPage } from './pages/batches.mjs';
import { dialogClosed, storeAndReload, storedWhen } from './pages/records.mjs';

const NOW = new Date('2026-09-24T10:00:00Z');

/** A PNG of the given size drawn by the browser, as a file payload for the picture input. */
async function pngFile(page, width, height) {
  const dataUrl = await page.evaluate(
    ([w, h]) => {
      const canvas = document.createElement('canvas');
      canvas.width = w;
      canvas.height = h;
      const ctx = canvas.getContext('2d');
      ctx.fillStyle = '#c2410c';
      ctx.fillRect(0, 0, w, h);
      return canvas.toDataURL('image/png');
    },
    [width, height],
  );
  return { name: 'flock.png', mimeType: 'image/png', buffer: Buffer.from(dataUrl.split(',')[1], 'base64') };
}

/** The pixel size of a picture given as a data URL, decoded by the browser. */
function imageSize(page, src) {
  return page.evaluate(
    (s) =>
      new Promise((resolve, reject) => {
        const img = new Image();
        img.onload = () => resolve([img.naturalWidth, img.naturalHeight]);
        img.onerror = reject;
        img.src = s;
      }),
    src,
  );
}

describe('batches page', () => {
  let host, browser, page, batches;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    page = await openSignedIn(browser, { now: NOW });
    batches = new BatchesPage(page);
    await batches.open();
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('a demo batch card shows its picture, live birds, age, shed and mortality', async () => {
    assert.deepEqual(await batches.cards.locator('.product-code').allInnerTexts(), ['BR-2609-A', 'LY-2607-A']);
    assert.equal(await batches.photoOf('BR-2609-A'), 'login-poultry.webp');
    const lines = await batches.lines('BR-2609-A');
    assert.deepEqual(lines.slice(1, 5), ['BR-2609-A', 'ব্রয়লার · কব ৫০০', 'চলমান', '৯৭৩ পাখি']);
    assert.match(lines[5], /^শুরু .+ · বয়স 23 দিন · শেড শেড-১$/);
    assert.equal(lines[6], 'মৃত্যু ৬ · হার 0.60%');
    assert.equal(await batches.card('BR-2609-A').locator('.tag.ok').count(), 1);
  });

  test('a new batch with a large picture is stored with a shrunk JPEG and the chosen shed name', async () => {
    await batches.add({
      batchNo: 'SN-2609-<x>',
      shedId: 'SH-2',
      type: 'সোনালী',
      breed: 'দেশি',
      startDate: '2026-09-20',
      initialBirds: '300',
      buyRate: '',
      targetDays: '60',
      status: 'স্থগিত',
      note: 'পরীক্ষা',
      photo: await pngFile(page, 1800, 1200),
    });
    const doc = await storedWhen(host, (d) => d.batches.length === 3);
    await dialogClosed(page);
    const { id, photo, ...rest } = doc.batches[0];
    assert.match(id, /^B-[0-9a-z]+-[0-9a-z]{5}$/);
    assert.deepEqual(rest, {
      batchNo: 'SN-2609-<x>',
      shedId: 'SH-2',
      shed: 'শেড-২',
      type: 'সোনালী',
      breed: 'দেশি',
      startDate: '2026-09-20',
      initialBirds: 300,
      buyRate: 0,
      targetDays: 60,
      status: 'স্থগিত',
      note: 'পরীক্ষা',
    });
    assert.match(photo, /^data:image\/jpeg;base64,/);
    assert.deepEqual(await imageSize(page, photo), [900, 600]);
    // First in the list, with its own picture and the amber tag of a batch on hold.
    assert.equal(await batches.cards.first().locator('.product-code').innerText(), 'SN-2609-<x>');
    assert.equal(await batches.photoOf('SN-2609-<x>'), photo);
    assert.equal(await batches.card('SN-2609-<x>').locator('.tag.warn').count(), 1);
    assert.ok((await batches.lines('SN-2609-<x>')).includes('৩০০ পাখি'));
  });

  test('editing keeps the stored picture, unknown fields and the card place; the shed name is copied anew', async () => {
    const doc = await host.readState();
    doc.batches[0] = { ...doc.batches[0], vaccinated: ['ND', 'IB'] };
    await storeAndReload(page, doc);
    await batches.open();
    const photo = doc.batches[0].photo;
    await batches.openEdit('SN-2609-<x>');
    assert.equal(await batches.photoPreview.getAttribute('src'), photo);
    await batches.fill({ shedId: 'SH-1', initialBirds: '280', status: 'শেষ' });
    await page.locator('#modalForm [type="submit"]').click();
    const saved = await storedWhen(host, (d) => d.batches[0].initialBirds === 280);
    await dialogClosed(page);
    assert.deepEqual(
      [saved.batches[0].photo === photo, saved.batches[0].vaccinated, saved.batches[0].shed, saved.batches.length],
      [true, ['ND', 'IB'], 'শেড-১', 3],
    );
    // A finished batch keeps its card, amber, with a red tag and its live birds.
    const card = batches.cards.first();
    assert.equal(await card.evaluate((el) => el.classList.contains('low')), true);
    assert.equal(await card.locator('.tag.bad').count(), 1);
    assert.ok((await batches.lines('SN-2609-<x>')).includes('২৮০ পাখি'));
  });

  test('editing a batch whose shed is gone offers the first shed and moves the batch there', async () => {
    const doc = await host.readState();
    doc.sheds = doc.sheds.filter((s) => s.id !== 'SH-2');
    await storeAndReload(page, doc);
    await batches.open();
    await batches.openEdit('LY-2607-A');
    assert.equal(await page.locator('#modalForm [name="shedId"]').inputValue(), 'SH-1');
    await page.locator('#modalForm [type="submit"]').click();
    const saved = await storedWhen(host, (d) => d.batches.find((b) => b.id === 'B-2').shedId === 'SH-1');
    assert.equal(saved.batches.find((b) => b.id === 'B-2').shed, 'শেড-১');
  });

  test('deleting a batch removes it alone; its daily records and sales stay', async () => {
    await batches.remove('BR-2609-A');
    const doc = await storedWhen(host, (d) => !d.batches.some((b) => b.id === 'B-1'));
    assert.equal(doc.daily.filter((r) => r.batchId === 'B-1').length, 2);
    assert.equal(doc.sales.filter((s) => s.batchId === 'B-1').length, 1);
    await batches.card('BR-2609-A').waitFor({ state: 'detached' });
  });
});
