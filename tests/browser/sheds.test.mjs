// The sheds page against the real host: listing, adding, editing and deleting, checked on the stored document.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { ShedsPage } from './pages/sheds.mjs';
import { dialogClosed, storeAndReload, storedWhen } from './pages/records.mjs';

describe('sheds page', () => {
  let host, browser, page, sheds;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    page = await openSignedIn(browser);
    sheds = new ShedsPage(page);
    await sheds.open();
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('the demo sheds are listed with capacity, the birds now in them and a green tag', async () => {
    assert.deepEqual(await sheds.headers.allInnerTexts(), [
      'শেড',
      'ধরন',
      'ধারণ ক্ষমতা',
      'বর্তমান',
      'স্ট্যাটাস',
      'নোট',
      'অ্যাকশন',
    ]);
    assert.deepEqual((await sheds.cells('শেড-১')).slice(0, 6), [
      'শেড-১',
      'ব্রয়লার',
      '১,৫০০ পাখি',
      '৯৭৩ পাখি',
      'চালু',
      'মেইন ব্রয়লার শেড',
    ]);
    assert.equal(await sheds.row('শেড-১').locator('.tag.ok').count(), 1);
  });

  test('a new shed goes first in the list and into the stored document', async () => {
    const name = 'উত্তর <b>শেড</b> & "A"';
    await sheds.add({ name, type: 'লেয়ার', capacity: '1200.5', status: 'মেরামত', note: '' });
    const doc = await storedWhen(host, (d) => d.sheds.length === 3);
    await dialogClosed(page);
    const { id, ...rest } = doc.sheds[0];
    assert.match(id, /^SH-[0-9a-z]+-[0-9a-z]{5}$/);
    assert.deepEqual(rest, { name, type: 'লেয়ার', capacity: 1200.5, status: 'মেরামত', note: '' });
    assert.deepEqual(doc.batches.map((b) => b.id), ['B-1', 'B-2']); // the demo came along with the first save
    // Shown as typed, not as markup; a shed under repair gets the red tag and an empty note a dash.
    assert.deepEqual((await sheds.rows.first().locator('td').allInnerTexts()).slice(0, 6), [
      name,
      'লেয়ার',
      '১,২০০.৫ পাখি',
      '০ পাখি',
      'মেরামত',
      '—',
    ]);
    assert.equal(await sheds.rows.first().locator('.tag.bad').count(), 1);
  });

  test('editing a shed keeps its place and the fields the form does not show', async () => {
    const doc = await host.readState();
    doc.sheds[1] = { ...doc.sheds[1], builtIn: 2019, contractor: { name: 'রহিম' } };
    await storeAndReload(page, doc);
    await sheds.open();
    await sheds.edit('শেড-১', { name: 'শেড-১ (বড়)', capacity: '', status: 'বন্ধ' });
    const saved = await storedWhen(host, (d) => d.sheds[1].name === 'শেড-১ (বড়)');
    await dialogClosed(page);
    assert.deepEqual(saved.sheds[1], {
      id: 'SH-1',
      name: 'শেড-১ (বড়)',
      type: 'ব্রয়লার',
      capacity: 0,
      status: 'বন্ধ',
      note: 'মেইন ব্রয়লার শেড',
      builtIn: 2019,
      contractor: { name: 'রহিম' },
    });
    assert.equal(saved.sheds.length, 3);
    // The batch keeps the shed name it copied when it was saved.
    assert.equal(saved.batches[0].shed, 'শেড-১');
    assert.deepEqual((await sheds.rows.nth(1).locator('td').allInnerTexts()).slice(0, 5), [
      'শেড-১ (বড়)',
      'ব্রয়লার',
      '০ পাখি',
      '৯৭৩ পাখি',
      'বন্ধ',
    ]);
  });

  test('a new shed whose save failed and is retried is stored once', async () => {
    await page.route('**/api/state', (route) =>
      route.request().method() === 'POST' ? route.fulfill({ status: 500, body: '"down"' }) : route.continue(),
    );
    await sheds.add({ name: 'দক্ষিণ শেড', capacity: '800' });
    await page.locator('#toast.error:not(.hidden)').waitFor();
    assert.equal(await page.locator('#modal').isVisible(), true);
    await page.unrouteAll();
    await page.locator('#modalForm [type="submit"]').click();
    const doc = await storedWhen(host, (d) => d.sheds.some((s) => s.name === 'দক্ষিণ শেড'));
    assert.equal(doc.sheds.filter((s) => s.name === 'দক্ষিণ শেড').length, 1);
    await dialogClosed(page);
    assert.equal(await sheds.row('দক্ষিণ শেড').count(), 1);
  });

  test('deleting a shed removes it alone; its batches keep their reference and shed name', async () => {
    await sheds.remove('শেড-২');
    const doc = await storedWhen(host, (d) => !d.sheds.some((s) => s.id === 'SH-2'));
    const batch = doc.batches.find((b) => b.id === 'B-2');
    assert.deepEqual([batch.shedId, batch.shed], ['SH-2', 'শেড-২']);
    await sheds.row('শেড-২').waitFor({ state: 'detached' });
  });
});
