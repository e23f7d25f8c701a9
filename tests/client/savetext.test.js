// What a save sends and what the window shows as figures, after long seeded runs of changes through the one
// path the app takes (app/state.js), against the document as it stands with nothing kept: the save's text
// must be JSON.stringify of a plain deep copy, and every figure that of figures made afresh.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { COLLECTIONS, SALE_EGGS, SALE_LIVE_BIRDS, normalize } from '../../client/logic/document.js';
import { seed } from '../../client/logic/demo.js';
import { farmFigures } from '../../client/logic/derived.js';
import {
  state,
  setState,
  upsert,
  removeRecord,
  snapshot,
  rollback,
  savePieces,
  makeSaveAhead,
  figures,
} from '../../client/app/state.js';
import { rngFor } from '../../tools/fuzz/requests.mjs';

const sent = async () => new Blob(savePieces()).text();
const plain = () => JSON.stringify(structuredClone(state));

// Every figure the pages show, for every id the farm refers to (and one it does not).
function allFigures(fig, doc) {
  const ids = (key) => [...doc[key].map((r) => r.id), 'missing'];
  const out = { eggStock: fig.eggStock(), salesTotal: fig.salesTotal(), today: fig.deathsOn('2026-09-24') };
  for (const id of ids('batches')) out[`b ${id}`] = [fig.batchBirds(id), fig.batchMortality(id), fig.salesOf(id)];
  for (const id of ids('feeds')) out[`f ${id}`] = fig.feedStock(id);
  for (const id of ids('medicines')) out[`m ${id}`] = fig.medicineStock(id);
  for (const id of ids('customers')) out[`c ${id}`] = fig.customerDue(id);
  for (const id of ids('suppliers')) out[`s ${id}`] = fig.supplierDue(id);
  for (const key of ['chickPurchases', 'feedPurchases', 'medicinePurchases']) out[key] = fig.purchaseTotal(key);
  return out;
}

function makeRun(rand) {
  const pick = (list) => list[Math.floor(rand() * list.length)];
  const int = (n) => Math.floor(rand() * n);
  let serial = 0;
  const idOf = (key) => pick(state[key])?.id ?? 'none';
  // A record of any collection, with the fields the figures read and a text that JSON must escape.
  const record = (key, id = `${key}-${(serial += 1)}`) => ({
    id,
    date: `2026-09-${String(1 + int(28)).padStart(2, '0')}`,
    batchId: idOf('batches'),
    feedId: idOf('feeds'),
    medicineId: idOf('medicines'),
    supplierId: idOf('suppliers'),
    customerId: idOf('customers'),
    partyId: rand() < 0.5 ? idOf('customers') : idOf('suppliers'),
    type: pick(['customer', 'supplier', 'x']),
    category: pick([SALE_LIVE_BIRDS, SALE_EGGS, 'অন্যান্য']),
    initialBirds: int(3000),
    openingStock: int(500),
    quantity: int(50),
    mortality: int(5),
    cull: int(2),
    saleable: int(600),
    total: int(9000),
    paid: rand() < 0.2 ? undefined : int(9000),
    amount: int(4000),
    note: pick(['', 'নোট "উদ্ধৃতি" \\ </script>', '\u2028 ট্যাব\t', 'x'.repeat(int(40))]),
  });
  const steps = [
    ['add', () => upsert(pick(COLLECTIONS), record(pick(COLLECTIONS)))],
    [
      'edit',
      () => {
        const key = pick(COLLECTIONS);
        if (state[key].length) upsert(key, { ...record(key, pick(state[key]).id), edited: true });
      },
    ],
    [
      'delete',
      () => {
        const key = pick(COLLECTIONS);
        if (state[key].length) removeRecord(key, pick(state[key]).id);
      },
    ],
    [
      // A stored record changed in place is refused (and its old value put back); the same change made to a
      // new object is saved.
      'changed in place',
      () => {
        const key = pick(COLLECTIONS);
        const stored = pick(state[key]);
        if (!stored) return;
        const [paid, changed] = [stored.paid, int(9000)];
        stored.paid = changed;
        assert.throws(() => upsert(key, stored), /changed in place/);
        stored.paid = paid;
        upsert(key, { ...stored, paid: changed });
      },
    ],
    ['settings', () => (state.settings = { ...state.settings, lowFeed: int(200), businessName: `ফার্ম ${int(9)}` })],
    ['demo reset', () => setState(seed())],
    [
      // A farm read again, its pieces made ahead in part or whole, then changed before its first save.
      'made ahead',
      () => {
        setState(JSON.parse(JSON.stringify(state)));
        const stop = rand();
        makeSaveAhead(() => stop < 0.25 || rand() < 0.9);
        pick(steps.slice(0, 3))[1]();
      },
    ],
    [
      'restore',
      () => {
        const doc = seed();
        // Two long lists, one of several blocks and one of several runs of blocks, the others short.
        const longest = { sales: 6000, daily: 900 };
        for (const key of COLLECTIONS) {
          for (let i = int(longest[key] ?? 12); i > 0; i--) doc[key].push(record(key));
        }
        doc.extra = { kept: true };
        delete doc.expenses; // a backup without a collection gets an empty one
        setState(normalize(JSON.parse(JSON.stringify(doc))));
      },
    ],
  ];
  return { pick, steps, rand };
}

test('the save text and the figures follow every change, and a rollback gives back the earlier text', async () => {
  for (const runSeed of [1, 2, 3]) {
    const { pick, steps, rand } = makeRun(rngFor(runSeed, 0));
    setState(seed());
    steps.find(([name]) => name === 'restore')[1]();
    for (let step = 0; step < 300; step++) {
      const [name, change] = pick(steps);
      const where = `seed ${runSeed}, step ${step} (${name})`;
      if (rand() < 0.25) {
        // A refused or failed save: the change is made, its text built (and perhaps sent), then undone.
        const before = await sent();
        const taken = snapshot();
        change();
        if (rand() < 0.5) await sent();
        rollback(taken);
        assert.equal(await sent(), before, `rollback, ${where}`);
      } else {
        change();
      }
      if (rand() < 0.5) figures(); // figures asked for between changes, as the status panels do
      assert.equal(await sent(), plain(), `save text, ${where}`);
      assert.deepEqual(allFigures(figures(), state), allFigures(farmFigures(state), state), `figures, ${where}`);
    }
  }
});

test('top-level values that JSON leaves out, or writes as null, come out as JSON.stringify writes them', async () => {
  setState(normalize({ settings: {}, sheds: [1, 'a', null, undefined, { id: 'x', f: () => 1, u: undefined }] }));
  Object.assign(state, { skipped: undefined, fn: () => 1, n: NaN, d: new Date(0) });
  assert.equal(await sent(), JSON.stringify(state));
});

test('a stored record changed in place and upserted again is refused, and the list stays as it was', async () => {
  setState(seed());
  const before = await sent();
  const list = state.sales;
  const r = list[0];
  const old = r.paid;
  r.paid = 5;
  assert.throws(() => upsert('sales', r), /sales: a stored record was changed in place/);
  assert.equal(state.sales, list);
  assert.equal(state.sales[0], r);
  r.paid = old;
  assert.equal(await sent(), before);
  upsert('sales', { ...r, paid: 5 });
  assert.equal(await sent(), plain());
  assert.equal(JSON.parse(await sent()).sales[0].paid, 5);
});
