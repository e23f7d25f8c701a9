// The customers and suppliers pages against the real host: the demo parties with their live money columns,
// a party added, edited and deleted, checked on the stored document, and stored markup shown as text.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { customersPage, suppliersPage } from './pages/parties.mjs';
import { dialogClosed, fillForm, storeAndReload, storedWhen, submitForm } from './pages/records.mjs';
import { XSS, newId } from './pages/feed.mjs';

const NOW = new Date('2026-09-24T10:00:00Z');
const SHOP = 'আল-আমিন জেনারেল স্টোর';
const FIELDS = { customers: ['name', 'phone', 'address', 'note'], suppliers: ['name', 'type', 'phone', 'address', 'note'] };

describe('customers and suppliers pages', () => {
  let host, browser, page, customers, suppliers;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    page = await openSignedIn(browser, { now: NOW });
    customers = customersPage(page);
    suppliers = suppliersPage(page);
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('the demo parties are listed with what each bought and what is still owed', async () => {
    await customers.open();
    assert.deepEqual(await customers.headers.allInnerTexts(), ['ক্রেতা', 'ফোন', 'ঠিকানা', 'মোট ক্রয়', 'বাকি', 'অ্যাকশন']);
    assert.deepEqual(await customers.table(), [
      [SHOP, '01700000001', 'মৌলভীবাজার', '৳ ৩,৬০০', '৳ ৪০০'], // 3600 − 3000 paid at the sale − 200 paid later
      ['হাসান মুরগীর আড়ত', '01700000002', 'সিলেট', '৳ ৮,৪০০', '৳ ০'],
    ]);
    await suppliers.open();
    assert.deepEqual(await suppliers.headers.allInnerTexts(), ['সাপ্লায়ার', 'ধরন', 'ফোন', 'ঠিকানা', 'বর্তমান বাকি', 'অ্যাকশন']);
    assert.deepEqual((await suppliers.table()).map((r) => [r[0], r[1], r[4]]), [
      ['শ্রীমঙ্গল হ্যাচারি', 'হ্যাচারি', '৳ ৩৬,০০০'],
      ['নূর ফিড এজেন্সি', 'ফিড', '৳ ১২,৭০০'],
      ['সুরমা পোল্ট্রি মেডিসিন হাউস', 'ওষুধ/ভ্যাকসিন', '৳ ০'],
    ]);
  });

  test('a customer is added first, renamed without touching its sales, and deleted', async () => {
    await customers.open();
    await customers.openNew();
    assert.equal(await page.locator('#modalTitle').innerText(), 'নতুন ক্রেতা');
    assert.deepEqual(await customers.formValues(FIELDS.customers), { name: '', phone: '', address: '', note: '' });
    const typed = { name: ' করিম <b>ভাই</b> ', phone: '', address: 'কুলাউড়া', note: 'নগদে কেনে' };
    await fillForm(page, typed);
    await submitForm(page);
    let doc = await storedWhen(host, (d) => d.customers.length === 3);
    await dialogClosed(page);
    const { id, ...added } = doc.customers[0];
    assert.match(id, newId('C'));
    assert.deepEqual(added, typed); // stored as typed, not trimmed
    assert.deepEqual((await customers.table())[0], [typed.name.trim(), '—', 'কুলাউড়া', '৳ ০', '৳ ০']);

    // An edit keeps the fields the form does not show and the party's place; the sales keep the old name.
    doc.customers[1] = { ...doc.customers[1], tin: '42', tags: ['পাইকার'] };
    await storeAndReload(page, doc);
    await customers.open();
    await customers.row(SHOP).locator('[data-act="edit"]').click();
    assert.equal(await page.locator('#modalTitle').innerText(), 'ক্রেতা সম্পাদনা');
    await customers.field('name').fill('আল-আমিন স্টোর');
    await submitForm(page);
    doc = await storedWhen(host, (d) => d.customers[1].name === 'আল-আমিন স্টোর');
    await dialogClosed(page);
    assert.deepEqual(doc.customers[1], {
      id: 'C-1',
      name: 'আল-আমিন স্টোর',
      phone: '01700000001',
      address: 'মৌলভীবাজার',
      note: '',
      tin: '42',
      tags: ['পাইকার'],
    });
    assert.equal(doc.sales.find((s) => s.id === 'S-1').customer, SHOP);
    assert.deepEqual((await customers.table())[1], ['আল-আমিন স্টোর', '01700000001', 'মৌলভীবাজার', '৳ ৩,৬০০', '৳ ৪০০']);

    await customers.remove(customers.rows.first());
    doc = await storedWhen(host, (d) => d.customers.length === 2);
    assert.deepEqual(doc.customers.map((c) => c.id), ['C-1', 'C-2']);
    await customers.rows.nth(2).waitFor({ state: 'detached' });
  });

  test('a supplier starts as a feed supplier; one of an unknown type is listed with it and saved as a hatchery', async () => {
    await suppliers.open();
    await suppliers.openNew();
    assert.equal(await page.locator('#modalTitle').innerText(), 'নতুন সাপ্লায়ার');
    assert.deepEqual(await suppliers.formValues(FIELDS.suppliers), { name: '', type: 'ফিড', phone: '', address: '', note: '' });
    await fillForm(page, { name: 'খান ইকুইপমেন্ট', type: 'সরঞ্জাম', phone: '01900 000 000', address: '' });
    await submitForm(page);
    let doc = await storedWhen(host, (d) => d.suppliers.length === 4);
    await dialogClosed(page);
    const { id, ...added } = doc.suppliers[0];
    assert.match(id, newId('SP'));
    assert.deepEqual(added, { name: 'খান ইকুইপমেন্ট', type: 'সরঞ্জাম', phone: '01900 000 000', address: '', note: '' });
    assert.deepEqual((await suppliers.table())[0], ['খান ইকুইপমেন্ট', 'সরঞ্জাম', '01900 000 000', '—', '৳ ০']);

    doc.suppliers[0] = { ...doc.suppliers[0], type: 'পুরনো ধরন', bank: { account: '1234' } };
    await storeAndReload(page, doc);
    await suppliers.open();
    assert.equal((await suppliers.table())[0][1], 'পুরনো ধরন');
    await suppliers.rows.first().locator('[data-act="edit"]').click();
    assert.equal(await page.locator('#modalTitle').innerText(), 'সাপ্লায়ার সম্পাদনা');
    assert.equal(await suppliers.field('type').inputValue(), 'হ্যাচারি');
    await submitForm(page);
    doc = await storedWhen(host, (d) => d.suppliers[0].type === 'হ্যাচারি');
    await dialogClosed(page);
    assert.deepEqual(doc.suppliers[0], { id, ...added, type: 'হ্যাচারি', bank: { account: '1234' } });

    await suppliers.remove(suppliers.rows.first());
    doc = await storedWhen(host, (d) => d.suppliers.length === 3);
    assert.deepEqual(doc.suppliers.map((s) => s.id), ['SP-1', 'SP-2', 'SP-3']);
    await suppliers.rows.nth(3).waitFor({ state: 'detached' });
  });

  test('stored markup in any party field shows as text, in the lists and in the forms', async () => {
    const doc = await host.readState();
    doc.customers.unshift({ id: 'C-x', name: XSS, phone: XSS, address: XSS, note: XSS });
    doc.suppliers.unshift({ id: 'SP-x', name: XSS, phone: XSS, address: XSS, type: XSS, note: XSS });
    await storeAndReload(page, doc);
    await customers.open();
    assert.deepEqual((await customers.table())[0], [XSS, XSS, XSS, '৳ ০', '৳ ০']);
    await customers.rows.first().locator('[data-act="edit"]').click();
    assert.deepEqual(await customers.formValues(FIELDS.customers), { name: XSS, phone: XSS, address: XSS, note: XSS });
    await page.locator('#modalCancel').click();
    await suppliers.open();
    assert.deepEqual((await suppliers.table())[0], [XSS, XSS, XSS, XSS, '৳ ০']);
    assert.equal(await page.evaluate(() => window.__xss), undefined);
  });

  test('with no parties the tables keep their header row and show no empty-state line', async () => {
    const doc = await host.readState();
    await storeAndReload(page, { ...doc, customers: [], suppliers: [] });
    for (const party of [customers, suppliers]) {
      await party.open();
      await party.headers.first().waitFor();
      assert.equal(await party.headers.count(), 6);
      assert.equal(await party.rows.count(), 0);
      assert.equal(await page.locator('#content .empty').count(), 0);
    }
  });
});
