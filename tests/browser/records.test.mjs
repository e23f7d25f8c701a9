// The pages whose records are rows of one table, against the real host: on each, a record added through the
// form lands first in the stored document, an edit keeps the fields the form does not show and the record's
// place and takes its copies afresh, and a delete leaves the demo records as they were. Stored markup shows as
// text throughout. What each page shows besides is checked in its own file.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { isDeepStrictEqual } from 'node:util';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { seed } from '../../client/logic/demo.js';
import { ChicksPage } from './pages/chicks.mjs';
import { DailyPage } from './pages/daily.mjs';
import { EggsPage } from './pages/eggs.mjs';
import { ExpensesPage } from './pages/expenses.mjs';
import { XSS, newId } from './pages/feed.mjs';
import { dialogClosed, fillForm, storeAndReload, storedWhen, submitForm } from './pages/records.mjs';

const NOW = new Date('2026-09-24T10:00:00Z');

/**
 * One page's case: the new record's form (its titles, what it proposes, what is typed and what is stored), the
 * edit (fields no form shows, a copied name overwritten with markup, what is typed and what changes), and
 * the page's own look after each step.
 */
const CASES = [
  {
    name: 'chick purchase',
    Page: ChicksPage,
    key: 'chickPurchases',
    prefix: 'CP',
    titles: ['বাচ্চা ক্রয়', 'বাচ্চা ক্রয় সম্পাদনা'],
    proposed: { date: '2026-09-24', batchId: 'B-1', supplierId: 'SP-1', birds: '500', rate: '0', paid: '0', note: '' },
    add: { batchId: 'B-2', supplierId: 'SP-2', birds: '1000', rate: '70', paid: '50000', note: XSS },
    added: {
      date: '2026-09-24',
      batchId: 'B-2',
      batch: 'LY-2607-A',
      supplierId: 'SP-2',
      supplier: 'নূর ফিড এজেন্সি',
      birds: 1000,
      rate: 70,
      total: 70000,
      paid: 50000,
      note: XSS,
    },
    async afterAdd(chicks, doc) {
      // Buying chicks is money owed, not birds: the batch keeps the birds it was placed with.
      assert.equal(doc.batches.find((b) => b.id === 'B-2').initialBirds, 800);
      assert.deepEqual((await chicks.cells(chicks.rows.first())).slice(1, 3), ['LY-2607-A', 'নূর ফিড এজেন্সি']);
    },
    unknown: { invoiceNo: 'H-17' },
    copy: { field: 'supplier', column: 2 },
    change: { paid: '80000' },
    changed: { paid: 80000 },
    async afterEdit(chicks) {
      // Paid above the total: the due shows below zero.
      assert.equal((await chicks.cells(chicks.rows.first()))[7], '৳ -১০,০০০');
    },
  },
  {
    name: 'daily entry',
    Page: DailyPage,
    key: 'daily',
    prefix: 'D',
    titles: ['দৈনিক রেকর্ড', 'দৈনিক রেকর্ড সম্পাদনা'],
    proposed: { date: '2026-09-24', batchId: 'B-1', temp: '28' },
    add: { batchId: 'B-2', mortality: '3', cull: '', avgWeight: '1.5', feedKg: '84.5', waterLitres: '150', note: XSS },
    added: {
      date: '2026-09-24',
      batchId: 'B-2',
      batch: 'LY-2607-A',
      mortality: 3,
      cull: 0,
      avgWeight: 1.5,
      feedKg: 84.5,
      waterLitres: 150,
      temp: 28,
      note: XSS,
    },
    async afterAdd(daily) {
      const first = daily.rows.first();
      assert.deepEqual(await daily.cells(first).then((c) => [c[1], c[2], c[8]]), ['LY-2607-A', '৩', XSS]);
      assert.equal(await first.locator('.tag.bad').count(), 1);
    },
    unknown: { vet: 'ডা. করিম' },
    copy: { field: 'batch', column: 1 },
    change: { mortality: '2', temp: '' },
    changed: { mortality: 2, temp: 0 },
    async afterEdit(daily) {
      // One death below the alert limit is green.
      await daily.rows.first().locator('.tag.ok').waitFor();
    },
  },
  {
    name: 'egg record',
    Page: EggsPage,
    key: 'eggs',
    prefix: 'E',
    titles: ['ডিম উৎপাদন', 'ডিম উৎপাদন সম্পাদনা'],
    // The layer batch is proposed although a broiler batch comes first.
    proposed: { date: '2026-09-24', batchId: 'B-2' },
    add: { total: '10', broken: '12', note: XSS },
    added: { date: '2026-09-24', batchId: 'B-2', batch: 'LY-2607-A', total: 10, broken: 12, saleable: 0, note: XSS },
    async afterAdd(eggs) {
      assert.deepEqual((await eggs.cells(eggs.rows.first())).slice(4), ['০ টি', '0.0%', XSS]);
      assert.equal((await eggs.stats())[0][2], '3টি রেকর্ড');
    },
    unknown: { tray: 30 },
    copy: { field: 'batch', column: 1 },
    change: { total: '800', broken: '1' },
    changed: { total: 800, broken: 1, saleable: 799 },
    async afterEdit(eggs) {
      assert.deepEqual((await eggs.cells(eggs.rows.first())).slice(4, 6), ['৭৯৯ টি', '100.0%']);
      assert.deepEqual((await eggs.stats()).map((s) => s[1]), ['১,৯২০ টি', '৩০০ টি', '১,৬২০ টি']);
    },
  },
  {
    name: 'expense',
    Page: ExpensesPage,
    key: 'expenses',
    prefix: 'X',
    titles: ['খরচ যোগ', 'খরচ সম্পাদনা'],
    proposed: { date: '2026-09-24', category: 'বিদ্যুৎ', title: '', amount: '0', note: '' },
    // Dated tomorrow: it counts in the total only.
    add: { date: '2026-09-25', category: 'পরিবহন', title: 'ফিড আনা', amount: '850.5', note: 'ভ্যান' },
    added: { date: '2026-09-25', category: 'পরিবহন', title: 'ফিড আনা', amount: 850.5, note: 'ভ্যান' },
    async afterAdd(expenses) {
      assert.deepEqual(await expenses.stats(), [
        ['আজকের খরচ', '৳ ২,৬৫০', 'আজ'],
        ['মোট অন্যান্য খরচ', '৳ ৩,৫০০.৫', '3টি এন্ট্রি'],
        ['ফিড ক্রয়', '৳ ১,০২,৭০০', 'ইনপুট খরচ'],
      ]);
      assert.deepEqual((await expenses.table())[0], ['২৫ সেপ, ২০২৬', 'পরিবহন', 'ফিড আনা', '৳ ৮৫০.৫', 'ভ্যান']);
    },
    unknown: { receipt: { no: 'R-3' } },
    // Moved to today with the amount emptied: nothing is checked, and an empty amount is 0.
    change: { date: '2026-09-24', title: '', amount: '', note: '' },
    changed: { date: '2026-09-24', title: '', amount: 0, note: '' },
    async afterEdit(expenses) {
      assert.deepEqual((await expenses.table())[0], ['২৪ সেপ, ২০২৬', 'পরিবহন', '', '৳ ০', '—']);
    },
    async afterDelete(expenses) {
      assert.equal((await expenses.stats())[1][2], '2টি এন্ট্রি');
    },
  },
];

describe('pages of records in a table', () => {
  let host, browser, page;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    page = await openSignedIn(browser, { now: NOW });
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  const title = () => page.locator('#modalTitle').innerText();

  for (const c of CASES) {
    test(`${c.name}: added first, edited in place with the fields its form does not show, and deleted`, async () => {
      const demoIds = seed()[c.key].map((r) => r.id);
      await storeAndReload(page, seed());
      const records = new c.Page(page);
      await records.open();

      await records.openNew();
      assert.equal(await title(), c.titles[0]);
      assert.deepEqual(await records.formValues(Object.keys(c.proposed)), c.proposed);
      await fillForm(page, c.add);
      await submitForm(page);
      let doc = await storedWhen(host, (d) => d[c.key].length === demoIds.length + 1);
      await dialogClosed(page);
      const { id, ...added } = doc[c.key][0];
      assert.match(id, newId(c.prefix));
      assert.deepEqual(added, c.added);
      await c.afterAdd(records, doc);

      // A copied name holding markup shows as text; the edit takes the copy afresh.
      const before = { ...doc[c.key][0], ...c.unknown, ...(c.copy && { [c.copy.field]: XSS }) };
      doc[c.key][0] = before;
      await storeAndReload(page, doc);
      await records.open();
      if (c.copy) assert.equal((await records.cells(records.rows.first()))[c.copy.column], XSS);
      await records.rows.first().locator('[data-act="edit"]').click();
      assert.equal(await title(), c.titles[1]);
      await fillForm(page, c.change);
      await submitForm(page);
      doc = await storedWhen(host, (d) => !isDeepStrictEqual(d[c.key][0], before));
      await dialogClosed(page);
      assert.deepEqual(doc[c.key][0], { ...added, id, ...c.unknown, ...c.changed });
      assert.deepEqual(doc[c.key].map((r) => r.id), [id, ...demoIds]);
      await c.afterEdit(records);

      await records.remove(records.rows.first());
      doc = await storedWhen(host, (d) => d[c.key].length === demoIds.length);
      assert.deepEqual(doc[c.key].map((r) => r.id), demoIds);
      await records.rows.nth(demoIds.length).waitFor({ state: 'detached' });
      await c.afterDelete?.(records);
      assert.equal(await page.evaluate(() => window.__xss), undefined);
    });
  }
});
