import { test } from 'node:test';
import assert from 'node:assert/strict';
import { seed } from '../../client/logic/demo.js';
import { COLLECTIONS } from '../../client/logic/document.js';
import { SETTINGS_FIELDS, emptyFarm, logoChoice, settingsRecord } from '../../client/logic/settings.js';
import { state, setState } from '../../client/app/state.js';
import { commit } from '../../client/app/farm.js';
import { formOf } from './farm-fixture.js';

test('a save trims every text and reads the limits as numbers', () => {
  const stored = { ...seed().settings, logo: 'data:image/jpeg;base64,AAA' };
  const form = formOf({
    businessName: '  সবুজ খামার \n',
    tagline: '\tডিম ও মুরগী ',
    owner: ' আব্দুল করিম ',
    phone: ' 01711223344',
    whatsapp: '',
    email: ' farm@example.com ',
    website: '   ',
    tradeLicense: 'TL-42 ',
    address: ' শ্রীমঙ্গল, মৌলভীবাজার ',
    lowFeed: '',
    lowMedicine: '12.5',
    mortalityAlert: '0',
    invoiceNote: '\n ধন্যবাদ।\nআবার আসবেন। \n',
  });
  assert.deepEqual(settingsRecord(stored, form, 'logo.png'), {
    businessName: 'সবুজ খামার',
    tagline: 'ডিম ও মুরগী',
    owner: 'আব্দুল করিম',
    phone: '01711223344',
    whatsapp: '',
    email: 'farm@example.com',
    website: '',
    tradeLicense: 'TL-42',
    address: 'শ্রীমঙ্গল, মৌলভীবাজার',
    lowFeed: 0, // a cleared limit is 0, not the default
    lowMedicine: 12.5,
    mortalityAlert: 0,
    invoiceNote: 'ধন্যবাদ।\nআবার আসবেন।', // only the ends are trimmed
    logo: 'logo.png',
  });
  assert.equal(stored.businessName, 'Kavrel Poultry Farm', 'the stored settings are not changed in place');
});

test('a field missing from the form is stored empty, or 0 for a limit', () => {
  const saved = settingsRecord(seed().settings, formOf({ businessName: 'খামার' }), '');
  for (const { key, kind } of SETTINGS_FIELDS) {
    if (key !== 'businessName') assert.equal(saved[key], kind === 'number' ? 0 : '', key);
  }
  assert.equal(saved.businessName, 'খামার');
});

test('which logo a save starts from, and which file counts as chosen', () => {
  const picture = new File(['png'], 'logo.png');
  const empty = new File([], 'empty.png'); // chosen, but of no bytes (or vanished): the page reads it to tell
  const none = new File([], ''); // the picker left alone
  const stored = 'data:image/jpeg;base64,OLD';
  for (const [name, values, want] of [
    ['neither a file nor the box: the stored logo', { logoFile: none }, { file: null, logo: stored }],
    ['the box alone: the built-in logo', { logoFile: none, resetLogo: '1' }, { file: null, logo: '' }],
    ['a file', { logoFile: picture }, { file: picture, logo: stored }],
    ['a file with the box', { logoFile: picture, resetLogo: '1' }, { file: picture, logo: '' }],
    ['an empty file', { logoFile: empty }, { file: empty, logo: stored }],
  ]) {
    assert.deepEqual(logoChoice(stored, new Map(Object.entries(values))), want, name);
  }
  assert.deepEqual(logoChoice(undefined, new Map()), { file: null, logo: '' }, 'no stored logo, no picker');
});

test('a demo reset whose save fails leaves the farm as it was', async () => {
  // Node has no IndexedDB, so every save of the web-mode storage fails here.
  const mine = seed();
  mine.settings.businessName = 'আমার খামার';
  mine.batches = [];
  setState(mine);
  await assert.rejects(commit(() => setState(seed())), /IndexedDB unavailable/);
  assert.equal(state, mine);
  assert.deepEqual([state.settings.businessName, state.batches.length], ['আমার খামার', 0]);
});

test('an empty farm keeps the settings and unknown top-level values and empties every record list', () => {
  const demo = seed();
  const mine = {
    ...demo,
    settings: { ...demo.settings, businessName: 'আমার খামার', owner: 'করিম', logo: 'data:image/jpeg;base64,AAA', lowFeed: 55 },
    laterList: [{ id: 'L-1' }], // a value a later version of the program may keep beside the farm
  };
  const before = structuredClone(mine);
  const empty = emptyFarm(mine);
  assert.deepEqual(empty.settings, mine.settings);
  assert.notEqual(empty.settings, mine.settings, 'a copy: editing one later cannot change the other');
  assert.deepEqual(empty.laterList, [{ id: 'L-1' }]);
  assert.equal(empty.version, 1);
  for (const key of COLLECTIONS) assert.deepEqual(empty[key], [], key);
  assert.deepEqual(mine, before, 'the farm given is left as it was');
  assert.ok(COLLECTIONS.every((key) => demo[key].length > 0), 'the demo farm has records in every list');
});

test('an empty farm made of a document whose lists are missing or broken still has every list', () => {
  const empty = emptyFarm({ version: 1, settings: { businessName: 'খামার' }, batches: 'not a list' });
  assert.deepEqual(Object.keys(empty).sort(), ['settings', 'version', ...COLLECTIONS].sort());
  for (const key of COLLECTIONS) assert.deepEqual(empty[key], [], key);
});
