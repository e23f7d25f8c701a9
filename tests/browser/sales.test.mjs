// The sales page against the real host: sales refused for too few birds or eggs and taken at exactly the stock,
// an edit read back from the stored document, the invoice window, the CSV download's bytes, stored markup shown
// as text, and the sale form opened over another page by the quick button.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { SalesPage, stubPrint } from './pages/sales.mjs';
import { EggsPage } from './pages/eggs.mjs';
import { ShellPage } from './pages/shell.mjs';
import { dialogClosed, fillForm, storeAndReload, storedWhen, submitForm } from './pages/records.mjs';

const NOW = new Date('2026-09-24T10:00:00Z');
const MARKUP = '<img src=x onerror=window.__xss=1>';
const LIVE = 'লাইভ মুরগী';
const EGGS = 'ডিম';
const SHOP = 'আল-আমিন জেনারেল স্টোর';
const SALE_ID = /^S-[0-9a-z]+-[0-9a-z]{5}$/;

describe('sales page', () => {
  let host, browser, page, sales, shell;
  const errors = [];

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    page = await openSignedIn(browser, { now: NOW });
    await page.context().addInitScript(stubPrint);
    page.on('pageerror', (e) => errors.push(e.message));
    sales = new SalesPage(page);
    shell = new ShellPage(page);
    await sales.open();
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  /** Submits the open form and waits for its refusal; the dialog stays open with what was typed. */
  async function refused(message) {
    await submitForm(page);
    assert.equal(await shell.toastSays(message), true, 'an error toast');
    assert.equal(await shell.modal.isVisible(), true);
  }

  // The ids of the stored sales; none while nothing has been saved yet.
  const storedSales = async () => (await host.readState())?.sales.map((s) => s.id) ?? [];

  test('a live-bird sale is refused above the batch\'s birds and taken at exactly them', async () => {
    assert.deepEqual(await sales.headers.allInnerTexts(), [
      'চালান',
      'তারিখ',
      'ধরন',
      'ব্যাচ',
      'ক্রেতা',
      'পরিমাণ',
      'দর',
      'মোট',
      'পরিশোধ',
      'বাকি',
      'অ্যাকশন',
    ]);
    assert.deepEqual(await sales.cells(sales.rows.first()), [
      'PF-0001',
      '২৪ সেপ, ২০২৬',
      EGGS,
      'LY-2607-A',
      SHOP,
      '৩০০ টি',
      '৳ ১২',
      '৳ ৩,৬০০',
      '৳ ৩,০০০',
      '৳ ৬০০',
    ]);

    await sales.openNew();
    assert.equal(await page.locator('#modalTitle').innerText(), 'নতুন বিক্রয়');
    const fields = ['invoice', 'date', 'category', 'batchId', 'customerId', 'quantity', 'unit', 'rate', 'paid', 'note'];
    assert.deepEqual(await sales.formValues(fields), {
      invoice: 'PF-0003',
      date: '2026-09-24',
      category: LIVE,
      batchId: 'B-1',
      customerId: 'C-1',
      quantity: '0',
      unit: 'পাখি',
      rate: '0',
      paid: '0',
      note: '',
    });
    assert.equal(await sales.field('batchId').locator('option').first().innerText(), '— প্রযোজ্য নয় —');

    // B-1 has 973 live birds.
    await fillForm(page, { quantity: '974', rate: '410.5', paid: '100000', note: 'হাট' });
    await refused('এই ব্যাচে পর্যাপ্ত মুরগী নেই');
    assert.equal(await sales.field('quantity').inputValue(), '974');
    assert.deepEqual(await storedSales(), []);

    await fillForm(page, { quantity: '973' });
    await submitForm(page);
    const doc = await storedWhen(host, (d) => d.sales.length === 3);
    await dialogClosed(page);
    const [added] = doc.sales;
    assert.match(added.id, SALE_ID);
    assert.deepEqual(added, {
      id: added.id,
      invoice: 'PF-0003',
      date: '2026-09-24',
      category: LIVE,
      batchId: 'B-1',
      batch: 'BR-2609-A',
      customerId: 'C-1',
      customer: SHOP,
      quantity: 973,
      unit: 'পাখি',
      rate: 410.5,
      total: 399416.5,
      paid: 100000,
      note: 'হাট',
    });
    assert.deepEqual(doc.sales.map((s) => s.id), [added.id, 'S-1', 'S-2']);
    assert.deepEqual((await sales.cells(sales.rows.first())).slice(0, 6), ['PF-0003', '২৪ সেপ, ২০২৬', LIVE, 'BR-2609-A', SHOP, '৯৭৩ পাখি']);
  });

  test('the quick button sells eggs over the egg page: one too many is refused, all of them saved', async () => {
    const eggs = new EggsPage(page);
    await eggs.open();
    await shell.quick('sale');
    assert.equal(await page.locator('#modalTitle').innerText(), 'নতুন বিক্রয়');
    assert.equal(await sales.field('invoice').inputValue(), 'PF-0004');
    // 821 eggs in stock; trays are only the unit's name, the quantity counts single eggs.
    await fillForm(page, { category: EGGS, batchId: '', customerId: 'C-2', quantity: '822', unit: 'ট্রে', rate: '12', paid: '' });
    await refused('পর্যাপ্ত ডিম স্টক নেই');
    assert.equal((await storedSales()).length, 3);

    await fillForm(page, { quantity: '821' });
    await submitForm(page);
    const doc = await storedWhen(host, (d) => d.sales.length === 4);
    await dialogClosed(page);
    const [added] = doc.sales;
    assert.match(added.id, SALE_ID);
    assert.deepEqual(added, {
      id: added.id,
      invoice: 'PF-0004',
      date: '2026-09-24',
      category: EGGS,
      batchId: '',
      batch: '',
      customerId: 'C-2',
      customer: 'হাসান মুরগীর আড়ত',
      quantity: 821,
      unit: 'ট্রে',
      rate: 12,
      total: 9852,
      paid: 0,
      note: '',
    });
    await page.locator('#eggStats').getByText('১,১২১ টি').nth(1).waitFor();
    assert.deepEqual((await eggs.stats()).map((s) => s[1]), ['১,১২১ টি', '১,১২১ টি', '০ টি']);
    assert.equal(await shell.pageTitle.innerText(), 'ডিম উৎপাদন');
  });

  test('an edit on the same batch passes with the birds it already took and keeps fields the form does not show', async () => {
    let doc = await host.readState();
    const live = doc.sales[1];
    // Stored copies holding markup, a field of some other program, and an invoice note.
    doc.sales[1] = { ...live, customer: MARKUP, vat: 5 };
    doc.sales[2] = { ...doc.sales[2], customer: MARKUP };
    doc.settings.invoiceNote = `${MARKUP} ধন্যবাদ`;
    await storeAndReload(page, doc);
    await sales.open();
    assert.equal((await sales.cells(sales.rows.nth(1)))[4], MARKUP);
    assert.equal((await sales.cells(sales.rows.nth(2)))[4], MARKUP);

    // B-1 has no birds left: only the 973 this sale took are there for it.
    await sales.edit(sales.rows.nth(1), { paid: '399416.5' });
    doc = await storedWhen(host, (d) => d.sales[1].paid === 399416.5);
    await dialogClosed(page);
    assert.deepEqual(doc.sales[1], { ...live, paid: 399416.5, vat: 5 });
    assert.equal((await sales.cells(sales.rows.nth(1)))[9], '৳ ০');
    assert.equal(await page.evaluate(() => window.__xss), undefined);
  });

  test('the invoice opens in a window of its own, shows stored markup as text and prints itself', async () => {
    await page.evaluate(() => {
      const open = window.open.bind(window);
      window.__opens = [];
      window.open = (...args) => (window.__opens.push(args), open(...args));
    });
    const win = await sales.printRow(sales.row('PF-0001'));
    assert.equal(await win.title(), 'PF-0001');
    assert.deepEqual(await page.evaluate(() => window.__opens), [['', '_blank', 'width=760,height=820']]);
    assert.equal(await win.locator('h2').innerText(), 'Kavrel Poultry Farm');
    assert.equal(await win.locator('h3').innerText(), 'বিক্রয় চালান PF-0001');
    assert.equal(await win.locator('img').getAttribute('src'), 'http://127.0.0.1:17852/brand-logo.webp');
    const lines = await win.$$eval('tr', (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
    assert.deepEqual(lines, [
      ['তারিখ', '২৪ সেপ, ২০২৬'],
      ['ক্রেতা', MARKUP],
      ['বিক্রয়', EGGS],
      ['ব্যাচ', 'LY-2607-A'],
      ['পরিমাণ', '৩০০ টি'],
      ['দর', '৳ ১২'],
      ['মোট', '৳ ৩,৬০০'],
      ['পরিশোধ', '৳ ৩,০০০'],
      ['বাকি', '৳ ৬০০'],
    ]);
    assert.equal(await win.locator('.note').innerText(), `${MARKUP} ধন্যবাদ`);
    await win.waitForFunction(() => window.__prints.length > 0);
    const [printedAfter, ...more] = await win.evaluate(() => window.__prints);
    assert.ok(printedAfter >= 340 && printedAfter < 2000, `print after ${printedAfter} ms`);
    assert.deepEqual(more, []);
    assert.equal(await win.evaluate(() => window.__xss), undefined);
    await win.close();

    // A blocked window: nothing opens, nothing fails, the page stays as it was.
    await page.evaluate(() => (window.open = () => null));
    const pagesBefore = page.context().pages().length;
    await sales.row('PF-0001').locator('[data-act="print"]').click();
    assert.equal(page.context().pages().length, pagesBefore);
    assert.equal(await shell.pageTitle.innerText(), 'বিক্রয়');
    assert.deepEqual(errors, []);
    assert.equal(await page.evaluate(() => window.__xss), undefined);
  });

  test('the CSV holds every sale, byte for byte', async () => {
    const doc = await host.readState();
    doc.sales = [
      { id: 'S-a', invoice: 'PF-"9"', date: '2026-09-25', category: LIVE, batchId: 'B-1', batch: 'BR-2609-A', customerId: 'C-1', customer: 'বড়, "নতুন"\nশাখা', quantity: 0.1, unit: 'পাখি', rate: 3, total: 0.30000000000000004, paid: 0, note: '' },
      { id: 'S-b', invoice: 'PF-0001', date: '2026-09-24', category: EGGS, batchId: '', batch: '', customerId: '', customer: '', quantity: 30, unit: 'ট্রে', rate: 12, total: 360, paid: 500, note: 'x' },
    ];
    await storeAndReload(page, doc);
    await sales.open();
    const { name, bytes } = await sales.exportCSV();
    assert.equal(name, 'poultry-farm-sales.csv');
    const want =
      '\uFEFF"Invoice","Date","Category","Batch","Customer","Quantity","Unit","Rate","Total","Paid","Due"\n' +
      `"PF-""9""","2026-09-25","${LIVE}","BR-2609-A","বড়, ""নতুন""\nশাখা","0.1","পাখি","3","0.30000000000000004","0","0.30000000000000004"\n` +
      `"PF-0001","2026-09-24","${EGGS}","","","30","ট্রে","12","360","500","-140"`;
    assert.deepEqual(bytes, Buffer.from(want, 'utf8'));
    assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
  });
});
