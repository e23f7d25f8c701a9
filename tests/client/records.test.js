// Every form's save over every collection: saving a stored record unchanged stores it exactly as it was, the
// fields its form does not show included, so an edit never loses what another version of the program or a
// restored backup put into a record.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { COLLECTIONS } from '../../client/logic/document.js';
import { seed } from '../../client/logic/demo.js';
import { batchRecord } from '../../client/logic/batches.js';
import { chickRecord } from '../../client/logic/chicks.js';
import { dailyRecord } from '../../client/logic/daily.js';
import { eggRecord } from '../../client/logic/eggs.js';
import { expenseRecord } from '../../client/logic/expenses.js';
import { FEED, feedItemRecord } from '../../client/logic/feed.js';
import { MEDICINE, medicineItemRecord } from '../../client/logic/medicine.js';
import { customerRecord, supplierRecord } from '../../client/logic/parties.js';
import { paymentRecord } from '../../client/logic/payments.js';
import { saleRecord } from '../../client/logic/sales.js';
import { settingsRecord } from '../../client/logic/settings.js';
import { shedRecord } from '../../client/logic/sheds.js';
import { purchaseRecord, useRecord } from '../../client/logic/stock.js';
import { formOf } from './farm-fixture.js';

// What each form saves, by collection: (farm, stored record, form values) → the record to store.
const SAVES = {
  sheds: (doc, old, form) => shedRecord(old, form, old.id),
  batches: (doc, old, form) => batchRecord(doc, old, form, old.id, old.photo),
  chickPurchases: (doc, old, form) => chickRecord(doc, old, form, old.id),
  feeds: (doc, old, form) => feedItemRecord(old, form, old.id),
  feedPurchases: (doc, old, form) => purchaseRecord(doc, FEED, old, form, old.id),
  feedUsage: (doc, old, form) => useRecord(doc, FEED, old, form, old.id),
  medicines: (doc, old, form) => medicineItemRecord(old, form, old.id),
  medicinePurchases: (doc, old, form) => purchaseRecord(doc, MEDICINE, old, form, old.id),
  treatments: (doc, old, form) => useRecord(doc, MEDICINE, old, form, old.id),
  daily: (doc, old, form) => dailyRecord(doc, old, form, old.id),
  eggs: (doc, old, form) => eggRecord(doc, old, form, old.id),
  sales: (doc, old, form) => saleRecord(doc, old, form, old.id),
  customers: (doc, old, form) => customerRecord(old, form, old.id),
  suppliers: (doc, old, form) => supplierRecord(old, form, old.id),
  // The payment form picks the party and the direction in one list.
  payments: (doc, old, form) => {
    const withParty = new Map([...form, ['partyKey', `${old.type}:${old.partyId}`]]);
    return paymentRecord(doc, old, withParty, old.id);
  },
  expenses: (doc, old, form) => expenseRecord(old, form, old.id),
};

// Fields no form shows: a text, a number, a list and a nested record.
const UNKNOWN = { legacyCode: 'K-17', scale: 2.5, tags: ['পাইকার'], extra: { grade: 'A', at: [1, 2] } };

test('every collection of the farm has a form that saves it', () => {
  assert.deepEqual(Object.keys(SAVES), [...COLLECTIONS]);
});

for (const key of COLLECTIONS) {
  test(`${key}: an unchanged save keeps the record, its place of fields and the fields the form does not show`, () => {
    const doc = seed();
    for (const stored of doc[key]) {
      const old = { ...stored, ...UNKNOWN };
      // The form shows the stored values, every one as text, and none of the unknown fields.
      const rec = SAVES[key](doc, old, formOf(stored));
      assert.deepEqual(rec, old, stored.id);
      assert.deepEqual(Object.keys(rec), Object.keys(old), stored.id);
    }
  });
}

test('settings: a save keeps the keys the page does not know', () => {
  const stored = { ...seed().settings, ...UNKNOWN };
  assert.deepEqual(settingsRecord(stored, formOf(seed().settings), stored.logo), stored);
});
