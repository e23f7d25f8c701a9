import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  TOO_FEW_BIRDS,
  TOO_FEW_EGGS,
  invoicePage,
  proposeInvoice,
  saleDefaults,
  saleRecord,
  saleRefusal,
  saleRows,
} from '../../client/logic/sales.js';
import { salesCSV } from '../../client/logic/exports.js';
import { farmFigures } from '../../client/logic/derived.js';
import { seed } from '../../client/logic/demo.js';
import { farm, batch, formOf } from './farm-fixture.js';

const LIVE = 'লাইভ মুরগী';
const EGGS = 'ডিম';
const MARKUP = '<img src=x onerror=window.__xss=1>';
const HEADER = '"Invoice","Date","Category","Batch","Customer","Quantity","Unit","Rate","Total","Paid","Due"';

const sale = (id, extra = {}) => ({
  id,
  invoice: `PF-${id}`,
  date: '2026-09-24',
  category: 'অন্যান্য',
  batchId: '',
  batch: '',
  customerId: '',
  customer: '',
  quantity: 1,
  unit: 'টি',
  rate: 1,
  total: 1,
  paid: 0,
  note: '',
  ...extra,
});

test('the CSV quotes every field, doubles quotes, writes numbers in full and ends without a line feed', () => {
  const doc = farm({
    sales: [
      sale('a', {
        invoice: 'PF-"7"',
        category: LIVE,
        batch: 'BR-1',
        customer: 'আল-আমিন "বড়" স্টোর, সিলেট\nশাখা ২',
        quantity: 0.1,
        unit: 'পাখি',
        rate: 3,
        total: 0.1 * 3,
        paid: 0,
      }),
      // Overpaid, with no batch: a negative due and an empty batch field, never a dash.
      sale('b', { date: '2026-01-05', category: EGGS, quantity: 1500, rate: 12.5, total: 18750, paid: 20000 }),
      // A record without the fields the form would have written.
      { id: 'c', invoice: 'X', total: 5 },
    ],
  });
  const text = salesCSV(doc);
  assert.equal(
    text,
    '\uFEFF' +
      [
        HEADER,
        '"PF-""7""","2026-09-24","লাইভ মুরগী","BR-1","আল-আমিন ""বড়"" স্টোর, সিলেট\nশাখা ২","0.1","পাখি","3","0.30000000000000004","0","0.30000000000000004"',
        '"PF-b","2026-01-05","ডিম","","","1500","টি","12.5","18750","20000","-1250"',
        '"X","","","","","","","","5","","5"',
      ].join('\n'),
  );
  assert.deepEqual([...Buffer.from(text, 'utf8').subarray(0, 3)], [0xef, 0xbb, 0xbf]);
  assert.equal(salesCSV(farm()), `\uFEFF${HEADER}`);
});

test('a new sale proposes the invoice after the count, skipping numbers a sale already has', () => {
  const numbered = (...invoices) => farm({ sales: invoices.map((invoice, i) => sale(`s${i}`, { invoice })) });
  const chain = Array.from({ length: 30000 }, (_, i) => `PF-${String(30001 + i)}`); // every candidate is taken
  for (const [what, doc, want] of [
    ['the demo farm', seed(), 'PF-0003'],
    ['no sales', farm(), 'PF-0001'],
    ['numbers of its own do not matter', numbered('A', 'B'), 'PF-0003'],
    ['PF-0002 deleted of three', numbered('PF-0003', 'PF-0001'), 'PF-0004'],
    ['several taken in a row', numbered('PF-0006', 'PF-0004', 'PF-0005', 'PF-0001'), 'PF-0007'],
    ['a gap after the taken one is used', numbered('PF-0004', 'PF-0003', 'PF-0009'), 'PF-0005'],
    ['five digits are written in full', numbered(...Array(9999).fill('')), 'PF-10000'],
    ['thirty thousand taken after the count', numbered(...chain), 'PF-60001'],
  ]) {
    assert.equal(proposeInvoice(doc), want, what);
  }
});

test('a new sale starts as a live-bird sale in birds from the first batch and customer, or none', () => {
  assert.deepEqual(saleDefaults(seed(), '2026-09-25'), {
    invoice: 'PF-0003',
    date: '2026-09-25',
    category: LIVE,
    batchId: 'B-1',
    customerId: 'C-1',
    quantity: 0,
    unit: 'পাখি',
    rate: 0,
    paid: 0,
    note: '',
  });
  const bare = saleDefaults(farm(), '2026-09-25');
  assert.deepEqual([bare.invoice, bare.batchId, bare.customerId], ['PF-0001', '', '']);
});

// Batch A has 60 live birds (100 less the 40 of sale L), B has 30; the farm has 30 eggs (50 less the 20 of E).
function stockedFarm() {
  const a = batch('SH1', 100);
  const b = batch('SH1', 30);
  const doc = farm({
    batches: [a, b],
    eggs: [{ id: 'E-1', batchId: b.id, saleable: 50 }],
    sales: [
      sale('L', { category: LIVE, batchId: a.id, quantity: 40, unit: 'পাখি' }),
      sale('E', { category: EGGS, batchId: a.id, quantity: 20 }),
      sale('G', { category: LIVE, batchId: 'B-gone', quantity: 25 }), // its batch was deleted
    ],
  });
  return { doc, a: a.id, b: b.id };
}

test('a live-bird sale must fit its batch, an egg sale the farm\'s eggs; an edit gets back what it took', () => {
  const { doc, a, b } = stockedFarm();
  const fig = farmFigures(doc);
  const [L, E, G] = doc.sales;
  for (const [what, old, category, batchId, quantity, want, unit = 'পাখি'] of [
    ['all the birds left', undefined, LIVE, a, 60, ''],
    ['one bird more', undefined, LIVE, a, 61, TOO_FEW_BIRDS],
    ['the live sale unchanged', L, LIVE, a, 40, ''],
    ['the live sale up to what it had and all left', L, LIVE, a, 100, ''],
    ['the live sale one above', L, LIVE, a, 101, TOO_FEW_BIRDS],
    ['the live sale moved to B, all of B', L, LIVE, b, 30, ''],
    ['the live sale moved to B, one more than B', L, LIVE, b, 31, TOO_FEW_BIRDS],
    ['the egg sale turned live gets nothing back', E, LIVE, a, 61, TOO_FEW_BIRDS],
    ['a live sale without a batch', undefined, LIVE, '', 1e9, ''],
    ['the live sale moved off any batch', L, LIVE, '', 1e9, ''],
    ['an unchanged sale on a deleted batch', G, LIVE, 'B-gone', 25, ''],
    ['all the eggs left', undefined, EGGS, '', 30, ''],
    ['one egg more', undefined, EGGS, '', 31, TOO_FEW_EGGS],
    ['one egg more, counted in trays', undefined, EGGS, b, 31, TOO_FEW_EGGS, 'ট্রে'],
    ['the egg sale up to what it had and all left', E, EGGS, b, 50, ''],
    ['the egg sale one above', E, EGGS, '', 51, TOO_FEW_EGGS],
    ['the live sale turned eggs gets nothing back', L, EGGS, a, 31, TOO_FEW_EGGS],
    ['meat takes no stock', L, 'মুরগীর মাংস', a, 1e9, ''],
  ]) {
    const rec = { ...(old ?? {}), id: old?.id ?? 'S-new', category, batchId, quantity, unit };
    assert.equal(saleRefusal(doc, old, rec, fig), want, what);
  }
});

test('a saved sale computes its total unrounded and copies batch and customer, empty when they are gone', () => {
  const doc = seed();
  const values = { invoice: 'PF-0003', date: '2026-09-24', category: EGGS, batchId: '', customerId: 'C-2', quantity: '0.1', unit: 'ট্রে', rate: '3', paid: '', note: MARKUP };
  const rec = saleRecord(doc, undefined, formOf(values), 'S-new');
  assert.deepEqual(Object.entries(rec), [
    ['id', 'S-new'],
    ['invoice', 'PF-0003'],
    ['date', '2026-09-24'],
    ['category', EGGS],
    ['batchId', ''],
    ['batch', ''],
    ['customerId', 'C-2'],
    ['customer', 'হাসান মুরগীর আড়ত'],
    ['quantity', 0.1],
    ['unit', 'ট্রে'],
    ['rate', 3],
    ['total', 0.30000000000000004],
    ['paid', 0],
    ['note', MARKUP],
  ]);

  // No customer exists any more (a select without options is left out of the form) and the batch is gone.
  const old = { ...doc.sales[1], batchId: 'B-gone' };
  const edit = { ...values, invoice: 'PF-0002', category: LIVE, batchId: 'B-gone', quantity: '20', rate: '420', paid: '9000' };
  delete edit.customerId;
  const edited = saleRecord({ ...doc, customers: [] }, old, formOf(edit), old.id);
  assert.deepEqual(edited, { ...old, category: LIVE, batch: '', customerId: '', customer: '', unit: 'ট্রে', total: 8400, paid: 9000, note: MARKUP });
  assert.deepEqual(
    saleRows(farm({ sales: [edited, doc.sales[0]] })).map((r) => [r.id, r.due]),
    [['S-2', -600], ['S-1', 600]],
  );
});

test('the invoice page holds the nine lines and the farm\'s details, every value escaped', () => {
  const hostile = { ...sale('S-9'), invoice: `PF-9${MARKUP}`, customer: MARKUP, category: LIVE, batch: `"${MARKUP}`, unit: MARKUP, quantity: 0.1, rate: 3, total: 0.30000000000000004, paid: 50 };
  const settings = { businessName: MARKUP, tagline: MARKUP, address: MARKUP, phone: MARKUP, invoiceNote: MARKUP, owner: 'মালিক', email: 'a@b.c' };
  const page = invoicePage(hostile, settings, `x" onerror="window.__xss=1`);
  const shown = '&lt;img src=x onerror=window.__xss=1&gt;';
  // The only tags are the program's own: one picture, one script, nothing the values brought.
  assert.deepEqual(page.match(/<(img|script)\b/g), ['<img', '<script']);
  assert.match(page, /<img src="x&quot; onerror=&quot;window.__xss=1" alt="[^"]*">/);
  assert.match(page, new RegExp(`<title>PF-9${shown}</title>`));
  assert.match(page, new RegExp(`<h3>বিক্রয় চালান PF-9${shown}</h3>`));
  assert.match(page, new RegExp(`<h2>${shown}</h2>\\s*<p>${shown}</p>\\s*<p>${shown}<br>${shown}</p>`));
  assert.match(page, new RegExp(`<div class="note">${shown}</div>`));
  assert.deepEqual(
    [...page.matchAll(/<tr><th>(.*?)<\/th><td>(.*?)<\/td><\/tr>/g)].map((m) => [m[1], m[2]]),
    [
      ['তারিখ', '২৪ সেপ, ২০২৬'],
      ['ক্রেতা', shown],
      ['বিক্রয়', LIVE],
      ['ব্যাচ', `&quot;${shown}`],
      ['পরিমাণ', `০.১ ${shown}`],
      ['দর', '৳ ৩'],
      ['মোট', '৳ ০.৩'],
      ['পরিশোধ', '৳ ৫০'],
      ['বাকি', '৳ -৪৯.৭'],
    ],
  );
  // Neither the owner nor the e-mail is printed; without a note there is no note box, and an empty batch is a dash.
  assert.doesNotMatch(page, /মালিক|a@b\.c/);
  const plain = invoicePage({ ...hostile, batch: '' }, { ...settings, invoiceNote: '' }, 'logo.png');
  assert.doesNotMatch(plain, /class="note"/);
  assert.match(plain, /<tr><th>ব্যাচ<\/th><td>—<\/td><\/tr>/);

  // The page opens the print dialog by itself, 0.35 s after it is written, so that its logo can load first.
  const [, script] = plain.match(/<script>([\s\S]*?)<\/script>/);
  const timers = [];
  let printed = 0;
  new Function('window', 'setTimeout', script)({ print: () => (printed += 1) }, (fn, ms) => timers.push([fn, ms]));
  assert.deepEqual([printed, timers.map(([, ms]) => ms)], [0, [350]]);
  timers[0][0]();
  assert.equal(printed, 1);
});
