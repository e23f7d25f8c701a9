// The client's modules import one way: start-up, then the shell, sign-in and pages, then the framework, then
// the app's state and storage, then the pure logic. A module may import its own folder or a lower layer only,
// so no import can ever lead back to the module that made it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';

const CLIENT = path.resolve(import.meta.dirname, '../../client');
const LAYER = { '.': 4, shell: 3, auth: 3, pages: 3, ui: 2, app: 1, logic: 0 };

async function modules(dir = CLIENT) {
  const found = [];
  for (const entry of await readdir(dir, { withFileTypes: true })) {
    const file = path.join(dir, entry.name);
    if (entry.isDirectory()) found.push(...(await modules(file)));
    else if (entry.name.endsWith('.js')) found.push(file);
  }
  return found;
}

const folderOf = (file) => path.dirname(path.relative(CLIENT, file)).split(path.sep)[0];

test('every import goes to the same folder or a lower layer', async () => {
  const wrong = [];
  for (const file of await modules()) {
    const text = await readFile(file, 'utf8');
    for (const [, spec] of text.matchAll(/^(?:import|export)\s[^'"]*?from\s+['"]([^'"]+)['"]/gm)) {
      if (!spec.startsWith('.')) continue;
      const target = path.resolve(path.dirname(file), spec);
      const [from, to] = [folderOf(file), folderOf(target)];
      assert.ok(from in LAYER && to in LAYER, `${file} imports ${spec}: a folder without a layer`);
      if (from !== to && LAYER[to] >= LAYER[from]) wrong.push(`${path.relative(CLIENT, file)} → ${spec}`);
    }
  }
  assert.deepEqual(wrong, []);
});
