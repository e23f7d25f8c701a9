import { test } from 'node:test';
import assert from 'node:assert/strict';
import { seed } from '../../client/logic/demo.js';
import { fmtDate } from '../../client/logic/format.js';
import {
  medicineCards,
  medicineItemDefaults,
  medicineItemRecord,
  medicinePurchaseLines,
  treatmentLines,
} from '../../client/logic/medicine.js';
import { farm, formOf } from './farm-fixture.js';

test('a medicine card shows category, expiry and the stock in the item’s unit; no expiry shows a dash', () => {
  const doc = farm({
    medicines: [
      {
        id: 'M1',
        name: 'ND',
        category: 'ভ্যাকসিন',
        unit: 'ডোজ',
        openingStock: 1200,
        minStock: 200,
        expiry: '2020-01-31',
      },
      { id: 'M2', name: 'AD3E', category: 'ভিটামিন', unit: 'মি.লি.', openingStock: 0, minStock: 0, expiry: '' },
    ],
    medicinePurchases: [{ id: 'P1', medicineId: 'M1', quantity: 1000 }],
    treatments: [
      { id: 'T1', medicineId: 'M1', quantity: 500 },
      { id: 'T2', medicineId: 'M1', quantity: 480 },
    ],
  });
  assert.deepEqual(medicineCards(doc), [
    // Long expired, and shown like any other.
    { id: 'M1', name: 'ND', sub: `ভ্যাকসিন · Exp ${fmtDate('2020-01-31')}`, stock: '১,২২০ ডোজ', low: false },
    { id: 'M2', name: 'AD3E', sub: 'ভিটামিন · Exp —', stock: '০ মি.লি.', low: true },
  ]);
});

test('a medicine is low at its limit, not one above; a limit of 0 is the farm’s', () => {
  for (const [what, openingStock, minStock, want] of [
    ['at its own limit', 200, 200, true],
    ['one above its own limit', 201, 200, false],
    ['limit 0, at the farm’s', 12, 0, true],
    ['limit 0, one above the farm’s', 13, 0, false],
  ]) {
    const doc = farm({ medicines: [{ id: 'M1', name: 'x', openingStock, minStock }] }, { lowMedicine: 12 });
    assert.equal(medicineCards(doc)[0].low, want, what);
  }
});

test('the recent medicine lists show quantities without unit or money', () => {
  const doc = seed();
  assert.deepEqual(medicinePurchaseLines(doc)[0], {
    id: 'MP-1',
    left: [fmtDate('2026-09-05'), 'ভিটামিন AD3E'],
    right: '১,০০০',
  });
  assert.deepEqual(treatmentLines(doc).map((t) => t.left.slice(1)), [
    ['BR-2609-A', doc.treatments[0].medicine],
    ['BR-2609-A', doc.treatments[1].medicine],
  ]);
});

test('a medicine reads its numbers with num; the expiry stays as entered, empty when none', () => {
  const old = {
    id: 'M-1',
    name: 'ND',
    category: 'ভ্যাকসিন',
    unit: 'ডোজ',
    openingStock: 1,
    minStock: 1,
    expiry: '2026-12-31',
    note: '',
  };
  const values = {
    name: 'IB',
    category: 'অন্যান্য',
    unit: 'বোতল',
    openingStock: '',
    minStock: '7.5',
    expiry: '',
    note: 'ফ্রিজে',
  };
  assert.deepEqual(medicineItemRecord(old, formOf(values), 'M-1'), {
    ...values,
    id: 'M-1',
    openingStock: 0,
    minStock: 7.5,
  });
  assert.deepEqual(medicineItemRecord(undefined, formOf(medicineItemDefaults()), 'M-new'), {
    id: 'M-new',
    name: '',
    category: 'ভ্যাকসিন',
    unit: 'ডোজ',
    openingStock: 0,
    minStock: 10,
    expiry: '',
    note: '',
  });
});
