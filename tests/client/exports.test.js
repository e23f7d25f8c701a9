import { test } from 'node:test';
import assert from 'node:assert/strict';
import { csvName, listCSV, workbookName } from '../../client/logic/exports.js';
import { LISTS, sheetName } from '../../client/logic/lists.js';
import { today } from '../../client/logic/values.js';
import { cellOf, columnWidths, headerCell, workbookSheets } from '../../client/logic/workbook.js';
import writeXlsxFile from 'write-excel-file/universal';
import { strFromU8, unzipSync } from 'fflate';
import { farmFigures } from '../../client/logic/derived.js';
import { farm } from './farm-fixture.js';
import { MARKUP, THIRD, tricky } from './tricky-farm.js';

const DAY = '2026-09-24';
const BOM = '\uFEFF';
// Every list's file, byte for byte: the page's columns and headers, the id last, numbers in full.
const EXPECTED = {
  sheds: [
    '"শেড","ধরন","ধারণ ক্ষমতা","বর্তমান","স্ট্যাটাস","নোট","আইডি"',
    '"শেড ""এ"", ১","ব্রয়লার","1500","987","চালু","লাইন ১\nলাইন ২","SH-1"',
  ],
  batches: [
    '"ব্যাচ নম্বর","ধরন","ব্রিড/জাত","স্ট্যাটাস","বর্তমান পাখি","শুরুর তারিখ","বয়স (দিন)","শেড","মৃত্যু","মৃত্যু হার (%)","আইডি"',
    '"=1+1","ব্রয়লার","+কব","চলমান","987","2026-09-01","23","শেড ""এ"", ১","2","0.2","B-1"',
  ],
  chickPurchases: [
    '"তারিখ","ব্যাচ","সাপ্লায়ার","বাচ্চা","দর","মোট","পরিশোধ","বাকি","আইডি"',
    '"2026-09-01","=1+1","-হ্যাচারি","3","0.1","0.30000000000000004","0.1","0.20000000000000004","CP-1"',
  ],
  feeds: ['"ফিডের নাম","ব্র্যান্ড","ইউনিট","স্টক","Low Stock সীমা","আইডি"', '"@ফিড","A,B","কেজি","10.1","100","F-1"'],
  feedPurchases: [
    '"তারিখ","ফিড","পরিমাণ (কেজি)","মোট","আইডি"',
    '"2026-09-02","@ফিড","0.1","0.30000000000000004","FP-1"',
  ],
  feedUsage: ['"তারিখ","ব্যাচ","ফিড","পরিমাণ (কেজি)","আইডি"'],
  medicines: [
    '"নাম","ক্যাটাগরি","মেয়াদ","স্টক","ইউনিট","আইডি"',
    `"${MARKUP}","ভ্যাকসিন","","130","ডোজ","M-1"`,
  ],
  medicinePurchases: ['"তারিখ","ওষুধ/ভ্যাকসিন","পরিমাণ","আইডি"', `"2026-09-05","${MARKUP}","50","MP-1"`],
  treatments: ['"তারিখ","ব্যাচ","ওষুধ/ভ্যাকসিন","পরিমাণ","আইডি"', `"2026-09-06","=1+1","${MARKUP}","20","T-1"`],
  daily: [
    '"তারিখ","ব্যাচ","মৃত্যু","কুলিং/বাদ","গড় ওজন","ফিড","পানি","তাপমাত্রা","নোট","আইডি"',
    '"2026-09-23","=1+1","2","1","1.15","92","180","29","কাশি, ""হাঁচি""\r\nদেখুন","D-1"',
  ],
  eggs: [
    '"তারিখ","ব্যাচ","মোট","ভাঙা/নষ্ট","বিক্রয়যোগ্য","উৎপাদন হার","নোট","আইডি"',
    '"2026-09-24","=1+1","560","8","552","55.9","","E-1"',
  ],
  customers: [
    '"ক্রেতা","ফোন","ঠিকানা","মোট ক্রয়","বাকি","আইডি"',
    '"=HYPERLINK(""x"")","","সিলেট, বাংলাদেশ","1","0","C-1"',
  ],
  suppliers: [
    '"সাপ্লায়ার","ধরন","ফোন","ঠিকানা","বর্তমান বাকি","আইডি"',
    '"-হ্যাচারি","হ্যাচারি","+8801800000001","","0.20000000000000004","SP-1"',
  ],
  payments: [
    '"তারিখ","ধরন","পার্টি","পরিমাণ","মাধ্যম","নোট","আইডি"',
    '"2026-09-24","ক্রেতার কাছ থেকে","=HYPERLINK(""x"")","0.5","বিকাশ","","P-1"',
  ],
  expenses: [
    '"তারিখ","ক্যাটাগরি","বিবরণ","পরিমাণ","নোট","আইডি"',
    '"2026-09-24","বিদ্যুৎ","ফ্যান, লাইট","0.30000000000000004","@মাস","X-1"',
  ],
};

test('every list page\'s CSV holds its columns and records byte for byte, values as stored', () => {
  const doc = tricky();
  const fig = farmFigures(doc);
  const withButton = LISTS.filter((l) => l.button).map((l) => l.key);
  assert.deepEqual(withButton.sort(), Object.keys(EXPECTED).sort(), 'a CSV for every list but the sales');
  for (const [key, lines] of Object.entries(EXPECTED)) {
    assert.equal(listCSV(doc, key, fig, DAY), BOM + lines.join('\n'), key);
  }
});

test('file names', () => {
  assert.deepEqual(
    LISTS.filter((l) => l.button).map((l) => csvName(l.key)),
    [
      'poultry-farm-sheds.csv',
      'poultry-farm-batches.csv',
      'poultry-farm-chick-purchases.csv',
      'poultry-farm-feed-items.csv',
      'poultry-farm-feed-purchases.csv',
      'poultry-farm-feed-usage.csv',
      'poultry-farm-medicine-items.csv',
      'poultry-farm-medicine-purchases.csv',
      'poultry-farm-treatments.csv',
      'poultry-farm-daily.csv',
      'poultry-farm-eggs.csv',
      'poultry-farm-customers.csv',
      'poultry-farm-suppliers.csv',
      'poultry-farm-payments.csv',
      'poultry-farm-expenses.csv',
    ],
  );
  // The local date, not the UTC one: just after midnight in Dhaka is still yesterday in UTC.
  const lateEvening = new Date(2026, 8, 24, 23, 59);
  assert.equal(workbookName(today(lateEvening)), 'poultry-farm-2026-09-24.xlsx');
});

test('a daily list of twenty years writes one row per record, in stored order, each with its id', () => {
  const records = [];
  for (let i = 0; i < 19620; i++) {
    records.push({ id: `D-${i}`, date: '2026-01-01', batchId: 'B-1', batch: 'X', mortality: i % 7, note: i % 2 ? 'n' : '' });
  }
  const text = listCSV(farm({ daily: records }), 'daily', farmFigures(farm()), DAY);
  const lines = text.split('\n');
  assert.equal(lines.length, records.length + 1);
  const ids = lines.slice(1).map((l) => l.slice(l.lastIndexOf(',"') + 2, -1));
  assert.deepEqual(ids, records.map((r) => r.id));
});

test('workbook cells: numbers as numbers, dates as dates, every other value as text exactly as stored', () => {
  const cases = [
    [12.5, 'money', { type: Number, value: 12.5, format: '#,##0.00' }],
    [3, 'count', { type: Number, value: 3, format: '#,##0' }],
    [THIRD, 'number', { type: Number, value: THIRD }],
    ['2026-09-24', 'date', { type: Date, value: new Date(Date.UTC(2026, 8, 24)), format: 'yyyy-mm-dd' }],
    ['2026-02-30', 'date', { type: String, value: '2026-02-30' }],
    ['24/09/2026', 'date', { type: String, value: '24/09/2026' }],
    ['=1+1', 'text', { type: String, value: '=1+1' }],
    [MARKUP, 'text', { type: String, value: MARKUP }],
    ['12', 'money', { type: String, value: '12' }],
    [12, 'text', { type: String, value: '12' }],
    [Number.NaN, 'money', { type: String, value: 'NaN' }],
    ['', 'text', null],
    [undefined, 'money', null],
  ];
  for (const [value, kind, cell] of cases) assert.deepEqual(cellOf(value, kind), cell, `${String(value)} as ${kind}`);
});

test('column widths fit the widest cell, Bengali letters wider than Latin ones, within bounds', () => {
  const widths = columnWidths([
    [headerCell('তারিখ'), headerCell('নোট'), headerCell('x')],
    [cellOf('2026-09-24', 'date'), cellOf('মুরগীর খাবার কম খেয়েছে', 'text'), cellOf(1234567.5, 'money')],
    [null, cellOf('x'.repeat(500), 'text'), null],
  ]).map((c) => c.width);
  assert.equal(widths[0], 12);
  assert.equal(widths[1], 60);
  assert.equal(widths[2], 14);
  const [bengali, latin] = columnWidths([[cellOf('মুরগীর খাবার', 'text'), cellOf('murgir khabar', 'text')]]);
  assert.ok(bengali.width >= latin.width - 2, 'a Bengali text is about as wide as its transliteration');
});

test('the workbook: the summary first, then one sheet per list under a frozen header row', async () => {
  const sheets = workbookSheets(tricky(), DAY, DAY);
  assert.deepEqual(
    sheets.map((s) => s.sheet),
    ['সারাংশ', ...LISTS.map(sheetName)],
  );
  const blob = await writeXlsxFile(sheets).toBlob();
  const files = unzipSync(new Uint8Array(await blob.arrayBuffer()));
  const sheet = (n) => strFromU8(files[`xl/worksheets/sheet${n}.xml`]);
  assert.doesNotMatch(sheet(1), /state="frozen"/);
  for (let n = 2; n <= sheets.length; n++) assert.match(sheet(n), /<pane ySplit="1"[^>]*state="frozen"/, `sheet ${n}`);
});
