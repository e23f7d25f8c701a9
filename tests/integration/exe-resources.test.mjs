// What the Windows executable says of itself, read from its resources as Explorer reads them: the version
// and company of the build, the emblem as its icon, and the application manifest.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { WINDOWS_HOST } from './support.mjs';
import { RT_GROUP_ICON, RT_ICON, RT_MANIFEST, RT_VERSION, iconGroup, peResources, versionInfo } from './pe.mjs';

const EXE = resolve(WINDOWS_HOST);
const ICO = fileURLToPath(new URL('../../assets/poultry-app.ico', import.meta.url));

// The version the Windows build was configured with.
function buildVersion() {
  const cache = readFileSync(join(dirname(EXE), 'CMakeCache.txt'), 'utf8');
  const m = /^KAVREL_VERSION:STRING=(.*)$/m.exec(cache);
  assert.ok(m, 'KAVREL_VERSION in the build cache');
  return m[1];
}

const resources = peResources(readFileSync(EXE));

test('the version resource names the build version, the company and the product', () => {
  const version = buildVersion();
  const info = versionInfo(resources.get(RT_VERSION)?.get(1) ?? assert.fail('no version resource'));
  assert.equal(info.fileVersion, `${version}.0`);
  assert.equal(info.productVersion, `${version}.0`);
  assert.equal(info.fileType, 1, 'an application');
  assert.equal(info.language, '040904B0');
  assert.deepEqual(info.strings, {
    CompanyName: 'Trevano',
    FileDescription: 'Kavrel Poultry Farm',
    FileVersion: version,
    InternalName: 'KavrelPoultryFarm',
    OriginalFilename: 'KavrelPoultryFarm.exe',
    ProductName: 'Kavrel Poultry Farm',
    ProductVersion: version,
  });
});

test('the icon is the emblem, every size of the bundle icon as it is', () => {
  const groups = resources.get(RT_GROUP_ICON);
  assert.ok(groups?.size, 'an icon group');
  // Explorer shows the group that comes first in the resource tree (named ones, then by number).
  const entries = iconGroup([...groups.values()][0]);

  const ico = readFileSync(ICO);
  const images = Array.from({ length: ico.readUInt16LE(4) }, (_, i) => {
    const e = 6 + i * 16;
    const size = ico.readUInt32LE(e + 8);
    const offset = ico.readUInt32LE(e + 12);
    return { width: ico[e], height: ico[e + 1], bits: ico.readUInt16LE(e + 6), bytes: ico.subarray(offset, offset + size) };
  });
  assert.deepEqual(
    entries.map(({ width, height, bits }) => ({ width, height, bits })),
    images.map(({ width, height, bits }) => ({ width, height, bits })),
  );
  entries.forEach((entry, i) => {
    const image = resources.get(RT_ICON)?.get(entry.id);
    assert.ok(image, `icon image ${entry.id}`);
    assert.ok(image.equals(images[i].bytes), `image ${i} (${images[i].width || 256} px) is the bundle's`);
  });
});

test('the manifest runs the program as the user, on Windows 7 to 11, with UTF-8 as its code page', () => {
  const manifest = resources.get(RT_MANIFEST)?.get(1)?.toString('utf8') ?? assert.fail('no manifest');
  assert.equal(resources.get(RT_MANIFEST).size, 1, 'one manifest');
  assert.match(manifest, /^<\?xml version="1\.0" encoding="UTF-8"/);
  assert.match(manifest, /<requestedExecutionLevel level="asInvoker" uiAccess="false"\/>/);
  const supported = [...manifest.matchAll(/<supportedOS Id="\{([0-9a-f-]+)\}"\/>/g)].map((m) => m[1]);
  assert.deepEqual(supported, [
    '35138b9a-5d96-4fbd-8e2d-a2440225f93a', // Windows 7
    '4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38', // Windows 8
    '1f676c76-80e1-4239-95bb-83d0f6d0da78', // Windows 8.1
    '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a', // Windows 10 and 11
  ]);
  assert.match(manifest, /<activeCodePage xmlns="http:\/\/schemas\.microsoft\.com\/SMI\/2019\/WindowsSettings">UTF-8<\/activeCodePage>/);
  assert.match(manifest, new RegExp(`<assemblyIdentity [^>]*version="${buildVersion().replaceAll('.', '\\.')}\\.0"`));
});
