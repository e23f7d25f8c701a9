// The payments page against the real host: the due cards and the list, a payment that settles a customer's due
// and a later sale that opens it again, edits and deletes read back from the stored file, the refusal of a
// payment without a party, and stored markup shown as text.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { PaymentsPage } from './pages/payments.mjs';
import { customersPage } from './pages/parties.mjs';
import { ERROR_TOAST, XSS, newId } from './pages/feed.mjs';
import { dialogClosed, fillForm, storeAndReload, storedWhen, submitForm } from './pages/records.mjs';

const NOW = new Date('2026-09-24T10:00:00Z');
const SHOP = 'আল-আমিন জেনারেল স্টোর';
const NO_DUES = 'কোন বাকি নেই';

describe('payments page', () => {
  let host, browser, page, payments;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    page = await openSignedIn(browser, { now: NOW });
    payments = new PaymentsPage(page);
    await payments.open();
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('the demo dues and payments are shown; the form offers customers, then suppliers', async () => {
    assert.deepEqual(await payments.dues('customers'), [[SHOP, '৳ ৪০০']]);
    assert.deepEqual(await payments.dues('suppliers'), [
      ['শ্রীমঙ্গল হ্যাচারি', '৳ ৩৬,০০০'],
      ['নূর ফিড এজেন্সি', '৳ ১২,৭০০'],
    ]);
    assert.deepEqual(await payments.headers.allInnerTexts(), ['তারিখ', 'ধরন', 'পার্টি', 'পরিমাণ', 'মাধ্যম', 'নোট', 'অ্যাকশন']);
    assert.deepEqual(await payments.table(), [['২৪ সেপ, ২০২৬', 'ক্রেতার কাছ থেকে', SHOP, '৳ ২০০', 'ক্যাশ', 'বাকি আদায়']]);

    await payments.openNew();
    assert.equal(await page.locator('#modalTitle').innerText(), 'পেমেন্ট যোগ');
    assert.deepEqual(await payments.partyChoices(), {
      options: [
        ['customer:C-1', `ক্রেতা থেকে আদায়: ${SHOP}`],
        ['customer:C-2', 'ক্রেতা থেকে আদায়: হাসান মুরগীর আড়ত'],
        ['supplier:SP-1', 'সাপ্লায়ারকে পরিশোধ: শ্রীমঙ্গল হ্যাচারি'],
        ['supplier:SP-2', 'সাপ্লায়ারকে পরিশোধ: নূর ফিড এজেন্সি'],
        ['supplier:SP-3', 'সাপ্লায়ারকে পরিশোধ: সুরমা পোল্ট্রি মেডিসিন হাউস'],
      ],
      selected: 'customer:C-1',
    });
    assert.deepEqual(await payments.formValues(['date', 'amount', 'method', 'note']), {
      date: '2026-09-24',
      amount: '0',
      method: 'ক্যাশ',
      note: '',
    });
    await page.locator('#modalCancel').click();
  });

  test('paying more than the due shows no due; a later sale is set against the surplus', async () => {
    // Owes 400, pays 450.
    await payments.add({ partyKey: 'customer:C-1', amount: '450', method: 'বিকাশ' });
    let doc = await storedWhen(host, (d) => d.payments.length === 2);
    await dialogClosed(page);
    const { id, ...added } = doc.payments[0];
    assert.match(id, newId('P'));
    assert.deepEqual(added, {
      date: '2026-09-24',
      type: 'customer',
      partyId: 'C-1',
      party: SHOP,
      amount: 450,
      method: 'বিকাশ',
      note: '',
    });
    assert.equal(await payments.dues('customers'), NO_DUES);
    assert.deepEqual((await payments.table())[0], ['২৪ সেপ, ২০২৬', 'ক্রেতার কাছ থেকে', SHOP, '৳ ৪৫০', 'বিকাশ', '—']);

    // An unpaid sale of 200 leaves 150 owing once the 50 over is set against it.
    doc.sales.unshift({ ...doc.sales[0], id: 'S-later', invoice: 'PF-0003', total: 200, paid: 0 });
    await storeAndReload(page, doc);
    await payments.open();
    assert.deepEqual(await payments.dues('customers'), [[SHOP, '৳ ১৫০']]);
    const customers = customersPage(page);
    await customers.open();
    assert.deepEqual((await customers.table())[0].slice(3), ['৳ ৩,৮০০', '৳ ১৫০']);

    // Deleting the payment gives its 450 back: 400 + 200 owing.
    await payments.open();
    await payments.remove(payments.row('৳ ৪৫০'));
    doc = await storedWhen(host, (d) => d.payments.length === 1);
    assert.deepEqual(doc.payments.map((p) => p.id), ['P-1']);
    await payments.dueCards.customers.getByText('৳ ৬০০').waitFor();
  });

  test('an edit moves a payment to a supplier, keeps unknown fields and takes the name afresh', async () => {
    let doc = await host.readState();
    doc.payments[0] = { ...doc.payments[0], party: 'পুরনো নাম', receipt: { no: 'R-7' } };
    await storeAndReload(page, doc);
    await payments.open();
    assert.equal((await payments.table())[0][2], 'পুরনো নাম'); // the copy, not the customer's name now
    await payments.rows.first().locator('[data-act="edit"]').click();
    assert.equal(await page.locator('#modalTitle').innerText(), 'পেমেন্ট সম্পাদনা');
    assert.equal((await payments.partyChoices()).selected, 'customer:C-1');
    await fillForm(page, { partyKey: 'supplier:SP-2', amount: '12700.5', method: 'ব্যাংক', note: 'চেক' });
    await submitForm(page);
    doc = await storedWhen(host, (d) => d.payments[0].type === 'supplier');
    await dialogClosed(page);
    assert.deepEqual(doc.payments[0], {
      id: 'P-1',
      date: '2026-09-24',
      type: 'supplier',
      partyId: 'SP-2',
      party: 'নূর ফিড এজেন্সি',
      amount: 12700.5,
      method: 'ব্যাংক',
      note: 'চেক',
      receipt: { no: 'R-7' },
    });
    // The feed dealer is paid in full and more; the shop no longer has the 200 set against its 800.
    assert.deepEqual(await payments.dues('suppliers'), [['শ্রীমঙ্গল হ্যাচারি', '৳ ৩৬,০০০']]);
    assert.deepEqual(await payments.dues('customers'), [[SHOP, '৳ ৮০০']]);
    assert.deepEqual((await payments.table())[0].slice(1, 5), ['সাপ্লায়ারকে', 'নূর ফিড এজেন্সি', '৳ ১২,৭০০.৫', 'ব্যাংক']);
  });

  test('without a party the save is refused, the dialog stays open and nothing is stored', async () => {
    const doc = await host.readState();
    await storeAndReload(page, { ...doc, customers: [], suppliers: [] });
    await payments.open();
    assert.deepEqual(await payments.dues('customers'), NO_DUES);
    await payments.openNew();
    assert.deepEqual(await payments.partyChoices(), { options: [], selected: '' });
    await fillForm(page, { amount: '100' });
    await submitForm(page);
    await page.locator(ERROR_TOAST, { hasText: 'পার্টি নির্বাচন করুন' }).waitFor();
    assert.equal(await page.locator('#modal').isVisible(), true);
    assert.equal(await payments.field('amount').inputValue(), '100');
    assert.deepEqual((await host.readState()).payments, doc.payments);
    assert.equal(await payments.rows.count(), 1);
    await page.locator('#modalCancel').click();
  });

  test('stored markup shows as text in the due cards, the list and the party list', async () => {
    const doc = await host.readState();
    doc.customers = [{ id: 'C-x', name: XSS, phone: '', address: '', note: '' }];
    doc.suppliers = [{ id: 'SP-x', name: XSS, phone: '', address: '', type: 'ফিড', note: '' }];
    doc.sales.unshift({ id: 'S-x', customerId: 'C-x', customer: XSS, total: 100, paid: 0 });
    doc.feedPurchases.unshift({ id: 'FP-x', supplierId: 'SP-x', supplier: XSS, total: 70, paid: 0 });
    doc.payments.unshift({ id: 'P-x', date: '2026-09-23', type: 'customer', partyId: 'C-x', party: XSS, amount: 1, method: XSS, note: XSS });
    await storeAndReload(page, doc);
    await payments.open();
    assert.deepEqual(await payments.dues('customers'), [[XSS, '৳ ৯৯']]);
    assert.deepEqual(await payments.dues('suppliers'), [[XSS, '৳ ৭০']]);
    assert.deepEqual((await payments.table())[0], ['২৩ সেপ, ২০২৬', 'ক্রেতার কাছ থেকে', XSS, '৳ ১', XSS, XSS]);
    await payments.rows.first().locator('[data-act="edit"]').click();
    assert.deepEqual((await payments.partyChoices()).options.map(([, label]) => label), [
      `ক্রেতা থেকে আদায়: ${XSS}`,
      `সাপ্লায়ারকে পরিশোধ: ${XSS}`,
    ]);
    await page.locator('#modalCancel').click();
    assert.equal(await page.evaluate(() => window.__xss), undefined);
  });
});
