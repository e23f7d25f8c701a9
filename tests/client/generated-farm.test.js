// The farms of tools/gen-farm.mjs, which the benchmarks and drills measure, must be farms this program
// accepts and shows sensibly: its own checks pass, every reference holds, and no figure it derives goes
// below zero. The window loading one is tests/browser/generated-farm.test.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as documentValues from '../../client/logic/document.js';
import { COLLECTIONS, PREFIX, BATCH_FINISHED, isFarm, normalize } from '../../client/logic/document.js';
import { seed } from '../../client/logic/demo.js';
import { farmFigures } from '../../client/logic/derived.js';
import { generateFarm } from '../../tools/gen-farm/farm.mjs';

const END = '2026-09-24';
const OPTIONS = { years: 1, seed: 'test', end: END, photos: 2, logo: true };
const farm = generateFarm(OPTIONS);

test('a generated farm passes the checks the program makes of a farm it loads or restores', () => {
  const text = JSON.stringify(farm);
  const parsed = JSON.parse(text);
  assert.deepEqual(parsed, farm, 'nothing is lost to JSON (no undefined, NaN or Infinity)');
  assert.ok(isFarm(parsed));
  assert.deepEqual(normalize(structuredClone(parsed)), farm, 'nothing for normalize to repair');
  assert.deepEqual(Object.keys(farm), ['version', 'settings', ...COLLECTIONS]);
  assert.deepEqual(Object.keys(farm.settings), Object.keys(seed().settings));
  assert.match(farm.settings.logo, /^data:image\/png;base64,[A-Za-z0-9+/]+=*$/);
  assert.equal(farm.batches.filter((b) => b.photo.startsWith('data:image/png;base64,')).length, 2);
});

test('every collection is filled with records shaped as the demo farm, newest first', () => {
  const demo = seed();
  const first = '2025-09-25';
  for (const key of COLLECTIONS) {
    const list = farm[key];
    assert.ok(list.length > 0, `${key} is empty`);
    const fields = Object.keys(demo[key][0]);
    const ids = new Set();
    let previous = END;
    for (const r of list) {
      assert.deepEqual(Object.keys(r), fields, `${key} ${r.id}`);
      assert.match(r.id, new RegExp(`^${PREFIX[key]}-[0-9a-z]+-[0-9a-z]{5}$`), key);
      assert.ok(!ids.has(r.id), `${key}: ${r.id} twice`);
      ids.add(r.id);
      const date = r.date ?? r.startDate;
      if (date === undefined) continue;
      assert.ok(date >= first && date <= previous, `${key} ${r.id}: ${date} after ${previous} or before ${first}`);
      previous = date;
    }
  }
});

test('every field with a list of choices holds one the forms offer', () => {
  const choices = [
    ['sheds', 'type', 'FLOCK_TYPES'], ['sheds', 'status', 'SHED_STATUSES'],
    ['batches', 'type', 'FLOCK_TYPES'], ['batches', 'status', 'BATCH_STATUSES'],
    ['feeds', 'unit', 'FEED_UNITS'], ['medicines', 'category', 'MEDICINE_CATEGORIES'],
    ['sales', 'category', 'SALE_CATEGORIES'], ['sales', 'unit', 'SALE_UNITS'],
    ['suppliers', 'type', 'SUPPLIER_TYPES'], ['payments', 'type', 'PAYMENT_TYPES'],
    ['payments', 'method', 'PAYMENT_METHODS'], ['expenses', 'category', 'EXPENSE_CATEGORIES'],
  ];
  for (const [collection, field, list] of choices) {
    const outside = new Set(farm[collection].map((r) => r[field]).filter((v) => !documentValues[list].includes(v)));
    assert.deepEqual([...outside], [], `${collection}.${field}`);
  }
});

test('every reference finds its record, and the copy beside it is that record\'s name', () => {
  const refs = [
    ['batches', 'shedId', 'shed', 'sheds', 'name'],
    ...['chickPurchases', 'feedUsage', 'treatments', 'daily', 'eggs', 'sales'].map((c) => [
      c, 'batchId', 'batch', 'batches', 'batchNo',
    ]),
    ...['chickPurchases', 'feedPurchases', 'medicinePurchases'].map((c) => [
      c, 'supplierId', 'supplier', 'suppliers', 'name',
    ]),
    ['feedPurchases', 'feedId', 'feed', 'feeds', 'name'],
    ['feedUsage', 'feedId', 'feed', 'feeds', 'name'],
    ['medicinePurchases', 'medicineId', 'medicine', 'medicines', 'name'],
    ['treatments', 'medicineId', 'medicine', 'medicines', 'name'],
    ['sales', 'customerId', 'customer', 'customers', 'name'],
  ];
  const index = Object.fromEntries(COLLECTIONS.map((key) => [key, new Map(farm[key].map((r) => [r.id, r]))]));
  const check = (collection, r, idKey, copyKey, target, nameKey) => {
    const found = index[target].get(r[idKey]);
    assert.ok(found, `${collection} ${r.id}: ${idKey} ${r[idKey]} not in ${target}`);
    assert.equal(r[copyKey], found[nameKey], `${collection} ${r.id}: ${copyKey}`);
  };
  for (const [collection, idKey, copyKey, target, nameKey] of refs) {
    for (const r of farm[collection]) {
      // Only a sale may name no batch (meat, empty sacks), and then it copies no number either.
      if (collection === 'sales' && r.batchId === '') assert.equal(r.batch, '');
      else check(collection, r, idKey, copyKey, target, nameKey);
    }
  }
  for (const p of farm.payments) check('payments', p, 'partyId', 'party', `${p.type}s`, 'name');
  assert.ok(farm.sales.some((s) => s.batchId !== ''), 'sales of a batch');
  assert.deepEqual(new Set(farm.payments.map((p) => p.type)), new Set(['customer', 'supplier']));
});

test('no figure the program derives from a generated farm goes below zero', () => {
  const fig = farmFigures(farm);
  for (const b of farm.batches) {
    const birds = fig.batchBirds(b.id);
    assert.ok(birds >= 0, `${b.batchNo}: ${birds} birds`);
    if (b.status === BATCH_FINISHED) assert.equal(birds, 0, `${b.batchNo} is finished with birds left`);
  }
  assert.ok(farm.batches.some((b) => b.status !== BATCH_FINISHED && fig.batchBirds(b.id) > 0), 'a flock alive');
  for (const f of farm.feeds) assert.ok(fig.feedStock(f.id) >= 0, f.name);
  for (const m of farm.medicines) assert.ok(fig.medicineStock(m.id) >= 0, m.name);
  assert.ok(fig.eggStock() >= 0);
  for (const c of farm.customers) assert.ok(fig.customerDue(c.id) > -0.01, c.name);
  for (const s of farm.suppliers) assert.ok(fig.supplierDue(s.id) > -0.01, s.name);
});

test('a seed makes the same farm every time, another seed another, and pictures change nothing else', () => {
  assert.deepEqual(generateFarm(OPTIONS), farm);
  const small = { years: 0.2, seed: 'small', end: END };
  const plain = generateFarm(small);
  assert.notDeepEqual(generateFarm({ ...small, seed: 'other' }).sales, plain.sales);
  const pictured = generateFarm({ ...small, photos: 1, logo: true });
  assert.notEqual(pictured.settings.logo, '');
  assert.equal(pictured.batches.filter((b) => b.photo !== '').length, 1);
  pictured.settings.logo = '';
  for (const b of pictured.batches) b.photo = '';
  assert.deepEqual(pictured, plain);
});
