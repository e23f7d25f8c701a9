// The one description of every list: what a page's cell shows and what a file holds for the same column, the
// menu's labels and the workbook's sheet names taken from it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LISTS, listOf, menuLabel, pageColumns, fileValue, sheetName } from '../../client/logic/lists.js';
import { farmFigures } from '../../client/logic/derived.js';
import { MENUS } from '../../client/shell/shell.js';
import { farm } from './farm-fixture.js';
import { MARKUP } from './tricky-farm.js';

const DAY = '2026-09-24';

// One record's page cells and file values, column by column, under the list's description.
function both(key, doc, rec, markup) {
  const list = listOf(key);
  const row = list.row(doc, farmFigures(doc), DAY)(rec);
  const cells = Object.fromEntries(
    pageColumns(list.columns, markup).map((c, i) => [list.columns.filter((x) => x.page)[i].name, c.cell(row, rec)]),
  );
  const files = Object.fromEntries(list.columns.map((c) => [c.name, fileValue(c, row, rec)]));
  return { cells, files };
}

test('a cell shows its value as its kind formats it and a file holds the value itself', () => {
  const sale = {
    id: 'S-1',
    invoice: MARKUP,
    date: '2026-09-24',
    category: 'ডিম',
    batch: '',
    customer: 'ক',
    quantity: 1.5,
    unit: 'ট্রে',
    rate: 0.1,
    total: 0.15,
    paid: 0,
  };
  const shed = { id: 'SH-1', name: 'শেড', type: '', capacity: 1500, status: 'চালু', note: '' };
  const egg = { id: 'E-1', date: '2026-09-24', batchId: 'none', batch: 'X', total: 10, broken: 2, saleable: 8 };
  const doc = farm({ sales: [sale], sheds: [shed], eggs: [egg] });
  const bold = { invoice: (cell) => `<b>${cell}</b>`, quantity: (cell, r) => `${cell} ${r.unit}` };
  const sales = both('sales', doc, sale, bold);
  const sheds = both('sheds', doc, shed);
  const eggs = both('eggs', doc, egg);
  // A column added for a field that the list's row does not carry: the page shows the record's own.
  const added = { name: 'note', header: 'নোট', kind: 'text', stored: true, page: true };
  const [addedCell] = pageColumns([added]);
  const cases = [
    // [what, page cell, file value]
    ['escaped text in the page\'s markup', sales.cells.invoice, '<b>&lt;img src=x onerror=window.__xss=1&gt;</b>', sales.files.invoice, MARKUP],
    ['a date', sales.cells.date, '২৪ সেপ, ২০২৬', sales.files.date, '2026-09-24'],
    ['money', sales.cells.total, '৳ ০.১৫', sales.files.total, 0.15],
    ['a quantity with the page\'s unit after it', sales.cells.quantity, '১.৫ ট্রে', sales.files.quantity, 1.5],
    ['a column in the files only', sales.cells.unit, undefined, sales.files.unit, 'ট্রে'],
    ['an empty batch: a stand-in on the page, empty in the file', sales.cells.batch, '—', sales.files.batch, ''],
    ['an empty note', sheds.cells.note, '—', sheds.files.note, ''],
    ['birds', sheds.cells.capacity, '১,৫০০ পাখি', sheds.files.capacity, 1500],
    ['a rate shown as text, filed as its number', eggs.cells.rate, '0.0%', eggs.files.rate, 0],
    ['a stored field its row lacks', addedCell.cell({}, { note: '<n>' }), '&lt;n&gt;', fileValue(added, {}, { note: '<n>' }), '<n>'],
    ['eggs', eggs.cells.saleable, '৮ টি', eggs.files.saleable, 8],
  ];
  for (const [what, cell, wantCell, file, wantFile] of cases) {
    assert.equal(cell, wantCell, `${what}: the page`);
    assert.equal(file, wantFile, `${what}: the file`);
  }
});

test('the menu\'s labels and the workbook\'s sheet names come from the lists, "/" written "-"', () => {
  const label = (id) => MENUS.find((m) => m.id === id).label;
  for (const l of LISTS) assert.equal(label(l.page), menuLabel(l.page), l.key);
  assert.deepEqual(
    LISTS.map(sheetName),
    [
      'শেড-ঘর',
      'ব্যাচ-ফ্লক',
      'বাচ্চা ক্রয়',
      'খাদ্য-ফিড আইটেম',
      'খাদ্য-ফিড ক্রয়',
      'খাদ্য-ফিড ব্যবহার',
      'ওষুধ-ভ্যাকসিন আইটেম',
      'ওষুধ-ভ্যাকসিন ক্রয়',
      'ওষুধ-ভ্যাকসিন প্রয়োগ',
      'দৈনিক রেকর্ড',
      'ডিম উৎপাদন',
      'বিক্রয়',
      'ক্রেতা',
      'সাপ্লায়ার',
      'বাকি-পেমেন্ট',
      'খরচ',
    ],
  );
});
