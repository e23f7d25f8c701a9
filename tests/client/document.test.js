import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as documentModule from '../../client/logic/document.js';
import * as demoModule from '../../client/logic/demo.js';

const { normalize, isFarm, isBackup, nestedWithin, COLLECTIONS, PREFIX } = documentModule;
const { seed } = demoModule;

test('seed lays out version, settings and the sixteen collections in order', () => {
  const doc = seed();
  assert.deepEqual(Object.keys(doc), ['version', 'settings', ...COLLECTIONS]);
  assert.equal(COLLECTIONS.length, 16);
  assert.deepEqual(Object.keys(PREFIX), [...COLLECTIONS]);
  assert.equal(doc.version, 1);
  assert.equal(doc.settings.whatsapp, doc.settings.phone);
  assert.deepEqual(
    [doc.settings.lowFeed, doc.settings.lowMedicine, doc.settings.mortalityAlert, doc.settings.logo],
    [100, 10, 3, ''],
  );
});

test('seed gives a new document every time', () => {
  const a = seed();
  a.sheds.push({ id: 'SH-9' });
  a.batches[0].initialBirds = 1;
  a.settings.owner = 'x';
  const b = seed();
  assert.equal(b.sheds.length, 2);
  assert.equal(b.batches[0].initialBirds, 1000);
  assert.notEqual(b.settings.owner, 'x');
});

test('demo ids carry their collection prefix and are unique', () => {
  const doc = seed();
  for (const key of COLLECTIONS) {
    const ids = doc[key].map((r) => r.id);
    for (const id of ids) assert.match(id, new RegExp(`^${PREFIX[key]}-\\d+$`), `${key} ${id}`);
    assert.equal(new Set(ids).size, ids.length, key);
  }
});

test('every demo reference names an existing record and its copy matches that record', () => {
  const doc = seed();
  const refs = [
    // [collection, id field, copy field, referenced collection, referenced field]
    ['batches', 'shedId', 'shed', 'sheds', 'name'],
    ['chickPurchases', 'batchId', 'batch', 'batches', 'batchNo'],
    ['chickPurchases', 'supplierId', 'supplier', 'suppliers', 'name'],
    ['feedPurchases', 'feedId', 'feed', 'feeds', 'name'],
    ['feedPurchases', 'supplierId', 'supplier', 'suppliers', 'name'],
    ['feedUsage', 'batchId', 'batch', 'batches', 'batchNo'],
    ['feedUsage', 'feedId', 'feed', 'feeds', 'name'],
    ['medicinePurchases', 'medicineId', 'medicine', 'medicines', 'name'],
    ['medicinePurchases', 'supplierId', 'supplier', 'suppliers', 'name'],
    ['treatments', 'batchId', 'batch', 'batches', 'batchNo'],
    ['treatments', 'medicineId', 'medicine', 'medicines', 'name'],
    ['daily', 'batchId', 'batch', 'batches', 'batchNo'],
    ['eggs', 'batchId', 'batch', 'batches', 'batchNo'],
    ['sales', 'batchId', 'batch', 'batches', 'batchNo'],
    ['sales', 'customerId', 'customer', 'customers', 'name'],
  ];
  for (const [key, idField, copyField, target, field] of refs) {
    for (const r of doc[key]) {
      const found = doc[target].find((t) => t.id === r[idField]);
      assert.ok(found, `${r.id}.${idField}`);
      assert.equal(r[copyField], found[field], `${r.id}.${copyField}`);
    }
  }
  for (const p of doc.payments) {
    const parties = p.type === 'customer' ? doc.customers : doc.suppliers;
    assert.equal(p.party, parties.find((c) => c.id === p.partyId)?.name, p.id);
  }
  const names = [...doc.customers, ...doc.suppliers].map((c) => c.name);
  assert.ok(names.every((n) => n.trim() !== ''));
  assert.equal(new Set(names).size, 5);
});

test('normalize replaces anything but an object with the demo document', () => {
  for (const doc of [undefined, null, 42, 'text', true, [], [{ settings: {} }]]) {
    assert.deepEqual(normalize(doc), seed(), JSON.stringify(doc));
  }
});

test('normalize repairs an object in place and keeps what it does not know', () => {
  const sale = { id: 'S-x', total: 'odd', extra: [1] };
  const doc = {
    version: 7,
    settings: { businessName: 'নতুন ফার্ম', phone: '', theme: 'dark' },
    sales: [sale],
    batches: {},
    feeds: 'none',
    eggs: null,
    custom: { kept: true },
  };
  const out = normalize(doc);
  assert.equal(out, doc);
  assert.equal(out.version, 1);
  assert.deepEqual(out.custom, { kept: true });
  assert.equal(out.sales[0], sale, 'records are left as they are');
  assert.deepEqual(out.sales, [{ id: 'S-x', total: 'odd', extra: [1] }]);
  for (const key of COLLECTIONS.filter((k) => k !== 'sales')) {
    assert.deepEqual(out[key], [], `${key} becomes empty, not the demo records`);
  }
  assert.deepEqual(out.settings, {
    ...seed().settings,
    businessName: 'নতুন ফার্ম',
    phone: '', // a stored empty value stays empty
    theme: 'dark',
  });
});

test('normalize fills settings that are missing or not an object from the demo settings', () => {
  for (const settings of [undefined, null, 'abc', 5, ['x']]) {
    const out = normalize({ settings });
    assert.deepEqual(out.settings, seed().settings, JSON.stringify(settings));
  }
});

test('normalize leaves a sound document as it was', () => {
  const doc = seed();
  const before = structuredClone(doc);
  assert.deepEqual(normalize(doc), before);
});

// Stored values are compared with the program's own texts byte for byte (a batch's status, a sale's category,
// the form's preselected option), so য়, ড় and ঢ় must be the single letters, never a letter plus the nukta
// sign: the two forms look alike but are not equal, and an editor that rewrites one into the other breaks
// every comparison with documents saved before.
test('stored and offered texts spell য়, ড় and ঢ় as single letters', () => {
  const texts = [];
  const walk = (v, path) => {
    if (typeof v === 'string') texts.push([path, v]);
    else if (v && typeof v === 'object') for (const [k, x] of Object.entries(v)) walk(x, `${path}.${k}`);
  };
  walk(seed(), 'seed');
  walk(documentModule, 'export');
  walk(demoModule, 'demo');
  assert.ok(texts.some(([, s]) => s.includes('\u09df')), 'the demo spells য় somewhere');
  for (const [path, s] of texts) assert.doesNotMatch(s, /[\u09a1\u09a2\u09af]\u09bc/, path);
});

// The same rule judges a stored farm at start-up and a backup file at restore.
test('a document is a farm only with a settings object, a batches list and only records in its lists', () => {
  const farm = (extra) => ({ settings: { businessName: 'x' }, batches: [], ...extra });
  for (const [what, doc, taken] of [
    ['a demo farm', seed(), true],
    ['a bare farm', farm(), true],
    ['a collection that is no list (normalize empties it)', farm({ sheds: 'not a list' }), true],
    ['null', null, false],
    ['a list', [farm()], false],
    ['a text', 'farm', false],
    ['a number', 7, false],
    ['no batches', { settings: {} }, false],
    ['batches not a list', farm({ batches: {} }), false],
    ['settings a text', farm({ settings: 'x' }), false],
    ['settings a list', farm({ settings: [1] }), false],
    ['a null batch', farm({ batches: [null] }), false],
    ['a text among the sales', farm({ sales: [{ id: 'S-1' }, 'S-2'] }), false],
    ['a list among the expenses', farm({ expenses: [[]] }), false],
  ]) {
    assert.equal(isFarm(doc), taken, what);
  }
});

// A backup nested deeper than any farm is refused before it replaces the farm: neither the browser nor the host
// could save it. The walk must not recurse, or the deepest files would overflow the stack on the way.
test('a backup is refused when lists or objects nest deeper than a farm can be saved', () => {
  const nest = (depth, inner = null) => {
    let v = inner;
    for (let i = 0; i < depth; i++) v = [v];
    return v;
  };
  const farm = (extra) => ({ settings: { businessName: 'x' }, batches: [], ...extra });
  for (const [what, doc, taken] of [
    ['a demo farm', seed(), true],
    ['a record holding a list of objects', farm({ sales: [{ id: 'S-1', items: [{ qty: 1 }] }] }), true],
    ['nesting to the limit in a record', farm({ sales: [{ id: 'S-1', x: nest(997) }] }), true],
    ['one level past it in a record', farm({ sales: [{ id: 'S-1', x: nest(998) }] }), false],
    ['one level past it in the settings', farm({ settings: { deep: nest(999) } }), false],
    ['one level past it under a key no farm has', farm({ extra: { a: nest(999) } }), false],
    ['far past the call stack', farm({ x: nest(200000) }), false],
    ['no farm at all', nest(3), false],
  ]) {
    assert.equal(isBackup(doc), taken, what);
  }
  for (const [what, value, max, within] of [
    ['a number', 5, 0, true],
    ['an empty list counts as one level', [], 1, true],
    ['an empty list past a limit of none', [], 0, false],
    ['an object in a list', [{}], 2, true],
    ['an object in a list, limit one', [{}], 1, false],
    ['null is no level', [null], 1, true],
    ['the deepest branch counts, not the first', { a: 1, b: [[[]]] }, 3, false],
  ]) {
    assert.equal(nestedWithin(value, max), within, what);
  }
});
