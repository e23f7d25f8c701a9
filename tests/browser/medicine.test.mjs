// The medicine and vaccine page against the real host: stock cards with expiry, the recent lists, the
// three forms and the stock check of treatments, checked on the stored document.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { ERROR_TOAST, MedicinePage, XSS, newId } from './pages/medicine.mjs';
import { dialogClosed, storeAndReload, storedWhen } from './pages/records.mjs';

const NOW = new Date('2026-09-24T10:00:00Z');
const SHORT = 'স্টকে পর্যাপ্ত ওষুধ/ভ্যাকসিন নেই';

describe('medicine page', () => {
  let host, browser, page, medicine;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    page = await openSignedIn(browser, { now: NOW });
    medicine = new MedicinePage(page);
    await medicine.open();
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('the demo items show category, expiry and stock; purchases show quantities without money', async () => {
    assert.deepEqual(await medicine.cardLines('নিউক্যাসল ভ্যাকসিন'), [
      'নিউক্যাসল ভ্যাকসিন',
      'ভ্যাকসিন · Exp ৩১ ডিসে, ২০২৬',
      '১,২২০ ডোজ',
    ]);
    assert.deepEqual(await medicine.lineTexts('purchase'), [
      ['০৫ সেপ, ২০২৬ · ভিটামিন AD3E', '১,০০০'],
      ['০৬ সেপ, ২০২৬ · নিউক্যাসল ভ্যাকসিন', '১,০০০'],
    ]);
    assert.deepEqual((await medicine.lineTexts('use'))[1], ['১৫ সেপ, ২০২৬ · BR-2609-A · নিউক্যাসল ভ্যাকসিন', '৯৮০']);
  });

  // A treatment moved to another item is checked against that item's stock alone.
  test('a new item, a purchase and a treatment are stored first; a moved treatment checks its new item', async () => {
    await medicine.add('item', {
      name: 'গামবোরো',
      category: 'অন্যান্য',
      unit: 'বোতল',
      openingStock: '2',
      minStock: '0',
    });
    let doc = await storedWhen(host, (d) => d.medicines.length === 3);
    await dialogClosed(page);
    const { id: medicineId, ...item } = doc.medicines[0];
    assert.match(medicineId, newId('M'));
    assert.deepEqual(item, {
      name: 'গামবোরো',
      category: 'অন্যান্য',
      unit: 'বোতল',
      openingStock: 2,
      minStock: 0,
      expiry: '',
      note: '',
    });
    assert.deepEqual(await medicine.cardLines('গামবোরো'), ['গামবোরো', 'অন্যান্য · Exp —', '২ বোতল']);
    assert.equal(await medicine.isLow('গামবোরো'), true); // the farm's limit of 10

    await medicine.add('purchase', { medicineId, supplierId: 'SP-3', quantity: '3', rate: '450', paid: '' });
    doc = await storedWhen(host, (d) => d.medicinePurchases.length === 3);
    await dialogClosed(page);
    const { id: purchaseId, ...purchase } = doc.medicinePurchases[0];
    assert.match(purchaseId, newId('MP'));
    assert.deepEqual(purchase, {
      date: '2026-09-24',
      medicineId,
      medicine: 'গামবোরো',
      supplierId: 'SP-3',
      supplier: 'সুরমা পোল্ট্রি মেডিসিন হাউস',
      quantity: 3,
      rate: 450,
      total: 1350,
      paid: 0,
      note: '',
    });

    // The vaccine's 980 doses were drawn from another item: on this one only its 5 are there.
    await medicine.edit('use', 'নিউক্যাসল ভ্যাকসিন', {
      medicineId,
      quantity: '6',
      reason: 'গামবোরো <টিকা>',
      doctor: 'ডা. সেলিনা',
    });
    await page.locator(ERROR_TOAST, { hasText: SHORT }).waitFor();
    assert.equal(await page.locator('#modal').isVisible(), true);
    assert.equal(await page.locator('#modalTitle').innerText(), 'চিকিৎসা সম্পাদনা');
    assert.equal((await host.readState()).treatments[1].medicineId, 'M-2');
    await page.fill('#modalForm [name="quantity"]', '5');
    await page.locator('#modalForm [type="submit"]').click();
    doc = await storedWhen(host, (d) => d.treatments[1].medicineId === medicineId);
    await dialogClosed(page);
    assert.deepEqual(doc.treatments[1], {
      id: 'T-2',
      date: '2026-09-15',
      batchId: 'B-1',
      batch: 'BR-2609-A',
      medicineId,
      medicine: 'গামবোরো',
      quantity: 5,
      reason: 'গামবোরো <টিকা>',
      doctor: 'ডা. সেলিনা',
      note: '',
    });
    assert.equal((await medicine.cardLines('গামবোরো'))[2], '০ বোতল');
    assert.equal((await medicine.cardLines('নিউক্যাসল ভ্যাকসিন'))[2], '২,২০০ ডোজ');

    await medicine.add('use', { batchId: 'B-2', medicineId: 'M-1', quantity: '1780', reason: 'রুটিন' });
    doc = await storedWhen(host, (d) => d.treatments.length === 3);
    await dialogClosed(page);
    assert.match(doc.treatments[0].id, newId('T'));
    assert.deepEqual(await medicine.lineTexts('use'), [
      ['২৪ সেপ, ২০২৬ · LY-2607-A · ভিটামিন AD3E', '১,৭৮০'],
      ['১২ সেপ, ২০২৬ · BR-2609-A · ভিটামিন AD3E', '২২০'],
      ['১৫ সেপ, ২০২৬ · BR-2609-A · গামবোরো', '৫'],
    ]);
  });

  test('an edited item keeps its unknown fields and expiry; deleting a purchase lowers the stock', async () => {
    const doc = await host.readState();
    doc.medicines[0] = { ...doc.medicines[0], lot: 'L-77' };
    await storeAndReload(page, doc);
    await medicine.open();
    await medicine.edit('item', 'গামবোরো', { expiry: '2020-01-31', minStock: '1' });
    const saved = await storedWhen(host, (d) => d.medicines[0].expiry === '2020-01-31');
    await dialogClosed(page);
    assert.deepEqual([saved.medicines[0].lot, saved.medicines[0].minStock, saved.medicines.length], ['L-77', 1, 3]);
    // Long expired, and shown like any other.
    assert.equal((await medicine.cardLines('গামবোরো'))[1], 'অন্যান্য · Exp ৩১ জানু, ২০২০');

    await medicine.remove('purchase', 'গামবোরো');
    await storedWhen(host, (d) => d.medicinePurchases.length === 2);
    await medicine.line('purchase', 'গামবোরো').waitFor({ state: 'detached' });
    assert.equal((await medicine.cardLines('গামবোরো'))[2], '-৩ বোতল');
  });

  test('stored markup shows as text on the cards and in both lists', async () => {
    const doc = await host.readState();
    doc.medicines[0] = { ...doc.medicines[0], name: XSS, category: XSS, unit: XSS };
    doc.medicinePurchases[0] = { ...doc.medicinePurchases[0], medicine: XSS };
    doc.treatments[0] = { ...doc.treatments[0], batch: XSS, medicine: XSS };
    await storeAndReload(page, doc);
    await medicine.open();
    assert.deepEqual((await medicine.cardLines(XSS)).slice(0, 3), [XSS, `${XSS} · Exp ৩১ জানু, ২০২০`, `-৩ ${XSS}`]);
    assert.ok((await medicine.lineTexts('purchase'))[0][0].endsWith(` · ${XSS}`));
    assert.ok((await medicine.lineTexts('use'))[0][0].endsWith(` · ${XSS} · ${XSS}`));
    assert.equal(await page.locator('#content img').count(), 0);
    assert.equal(await page.evaluate(() => window.__xss), undefined);
  });
});
