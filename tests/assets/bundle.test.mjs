// Checks the committed manifest, icons and pictures of the asset bundle against what the page, the
// browser and Windows expect of them. Needs no image tools: the files are parsed here.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';
import { crc32 } from '../../tools/gen-farm/pictures.mjs';

const asset = (name) => readFileSync(new URL(`../../assets/${name}`, import.meta.url));

// --- PNG ---------------------------------------------------------------------------------------

const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

// Splits a PNG into its chunks, checking the signature, every CRC and the closing IEND.
function pngChunks(bytes, label) {
  assert.ok(bytes.subarray(0, 8).equals(PNG_SIGNATURE), `${label}: PNG signature`);
  const chunks = [];
  let at = 8;
  while (at < bytes.length) {
    assert.ok(at + 12 <= bytes.length, `${label}: chunk header cut short at ${at}`);
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    assert.ok(at + 12 + length <= bytes.length, `${label}: ${type} cut short`);
    const data = bytes.subarray(at + 8, at + 8 + length);
    assert.equal(bytes.readUInt32BE(at + 8 + length), crc32(bytes.subarray(at + 4, at + 8 + length)), `${label}: ${type} CRC`);
    chunks.push({ type, data });
    at += 12 + length;
  }
  assert.equal(chunks[0]?.type, 'IHDR', `${label}: IHDR first`);
  assert.equal(chunks.at(-1).type, 'IEND', `${label}: IEND last`);
  return chunks;
}

// Checks that `bytes` is a size x size PNG of 8-bit RGB with nothing transparent, and decodes it.
function opaqueRgbPng(bytes, size, label) {
  const chunks = pngChunks(bytes, label);
  const ihdr = chunks[0].data;
  const header = {
    width: ihdr.readUInt32BE(0),
    height: ihdr.readUInt32BE(4),
    depth: ihdr[8],
    colourType: ihdr[9],
    interlace: ihdr[12],
  };
  assert.deepEqual(header, { width: size, height: size, depth: 8, colourType: 2, interlace: 0 }, `${label}: IHDR`);
  // A tRNS chunk would make one RGB colour transparent.
  assert.deepEqual(chunks.filter((c) => c.type === 'tRNS'), [], `${label}: no transparent colour`);
  const idat = Buffer.concat(chunks.filter((c) => c.type === 'IDAT').map((c) => c.data));
  return { size, rgb: unfilter(inflateSync(idat), size, size, label) };
}

function unfilter(raw, width, height, label) {
  const stride = width * 3;
  assert.equal(raw.length, height * (stride + 1), `${label}: image data length`);
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= 3 ? out[y * stride + x - 3] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= 3 && y > 0 ? out[(y - 1) * stride + x - 3] : 0;
      let predicted;
      if (filter === 0) predicted = 0;
      else if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const [pa, pb, pc] = [Math.abs(p - a), Math.abs(p - b), Math.abs(p - c)];
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else assert.fail(`${label}: unknown filter ${filter} on row ${y}`);
      out[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  return out;
}

// The image's mean colour over the square [x0, x1) x [y0, y1), in fractions of its side.
function meanColour({ size, rgb }, x0, y0, x1, y1) {
  const sum = [0, 0, 0];
  let n = 0;
  for (let y = Math.floor(y0 * size); y < Math.ceil(y1 * size); y++) {
    for (let x = Math.floor(x0 * size); x < Math.ceil(x1 * size); x++) {
      for (let k = 0; k < 3; k++) sum[k] += rgb[(y * size + x) * 3 + k];
      n++;
    }
  }
  return sum.map((s) => s / n);
}

// The mean difference per channel between two images of the same picture, compared on a coarse grid.
function pictureDistance(a, b, cells = 8) {
  let total = 0;
  for (let j = 0; j < cells; j++) {
    for (let i = 0; i < cells; i++) {
      const box = [i / cells, j / cells, (i + 1) / cells, (j + 1) / cells];
      const ca = meanColour(a, ...box);
      const cb = meanColour(b, ...box);
      total += ca.reduce((d, v, k) => d + Math.abs(v - cb[k]), 0) / 3;
    }
  }
  return total / (cells * cells);
}

// --- The manifest -----------------------------------------------------------------------------

test('the manifest has exactly its agreed bytes', () => {
  const expected = `{
  "name": "Kavrel Poultry Farm Management",
  "short_name": "Poultry Farm",
  "start_url": "./",
  "scope": "./",
  "display": "standalone",
  "background_color": "#081811",
  "theme_color": "#15803d",
  "description": "মুরগীর ফার্মের শেড, ব্যাচ, খাদ্য, ওষুধ, মৃত্যু, ডিম, বিক্রয় ও হিসাব ব্যবস্থাপনা",
  "icons": [
    { "src": "brand-icon-192.png", "sizes": "192x192", "type": "image/png" },
    { "src": "brand-icon-512.png", "sizes": "512x512", "type": "image/png" }
  ]
}
`;
  assert.equal(asset('manifest.webmanifest').toString('utf8'), expected);
});

test('every manifest icon is a bundle PNG of its stated size', () => {
  const { icons } = JSON.parse(asset('manifest.webmanifest'));
  for (const { src, sizes, type } of icons) {
    assert.equal(type, 'image/png');
    const [width, height] = sizes.split('x').map(Number);
    assert.equal(width, height, sizes);
    opaqueRgbPng(asset(src), width, src);
  }
});

// --- The emblem's rasters ----------------------------------------------------------------------

const ICO_SIZES = [16, 24, 32, 48, 64, 128, 256];

// Reads the icon directory, checking the header and that each entry's bytes lie inside the file,
// one after another.
function icoEntries(bytes) {
  assert.deepEqual([bytes.readUInt16LE(0), bytes.readUInt16LE(2)], [0, 1], 'reserved word and type 1 (icon)');
  const count = bytes.readUInt16LE(4);
  const entries = [];
  let end = 6 + 16 * count;
  for (let i = 0; i < count; i++) {
    const e = 6 + 16 * i;
    const entry = {
      width: bytes[e],
      height: bytes[e + 1],
      colours: bytes[e + 2],
      reserved: bytes[e + 3],
      planes: bytes.readUInt16LE(e + 4),
      bitsPerPixel: bytes.readUInt16LE(e + 6),
    };
    const length = bytes.readUInt32LE(e + 8);
    const offset = bytes.readUInt32LE(e + 12);
    assert.ok(offset >= end && offset + length <= bytes.length, `entry ${i}: bytes ${offset}+${length} overlap or overrun`);
    end = offset + length;
    entries.push({ ...entry, image: bytes.subarray(offset, offset + length) });
  }
  return entries;
}

test('the Windows icon holds the emblem as seven PNG images, smallest first', () => {
  const entries = icoEntries(asset('poultry-app.ico'));
  assert.deepEqual(
    entries.map(({ image, ...entry }) => entry),
    ICO_SIZES.map((size) => ({
      width: size % 256, // 256 is written as 0
      height: size % 256,
      colours: 0,
      reserved: 0,
      planes: 1,
      bitsPerPixel: 32,
    })),
  );
  entries.forEach(({ image }, i) => opaqueRgbPng(image, ICO_SIZES[i], `icon image ${ICO_SIZES[i]}`));
});

test('every raster of the emblem shows the same picture on a dark green ground', () => {
  const reference = opaqueRgbPng(asset('brand-icon-512.png'), 512, 'brand-icon-512.png');
  const rasters = [
    ['brand-icon-192.png', opaqueRgbPng(asset('brand-icon-192.png'), 192, 'brand-icon-192.png')],
    ...icoEntries(asset('poultry-app.ico')).map(({ image }, i) => [
      `icon image ${ICO_SIZES[i]}`,
      opaqueRgbPng(image, ICO_SIZES[i], `icon image ${ICO_SIZES[i]}`),
    ]),
  ];
  for (const [label, picture] of [['brand-icon-512.png', reference], ...rasters]) {
    const top = meanColour(picture, 0, 0, 1, 0.04);
    const bottom = meanColour(picture, 0, 0.96, 1, 1);
    for (const [edge, [r, g, b]] of [['top', top], ['bottom', bottom]]) {
      assert.ok(g > r && g > b && g < 110, `${label}: ${edge} edge is dark green, got ${[r, g, b].map(Math.round)}`);
    }
    assert.ok(bottom[1] > top[1], `${label}: the ground lightens from top to bottom`);
    // Roughly the same colours in the same places as the full-size emblem, allowing for the blur of
    // small sizes and a simplified drawing at the smallest.
    const distance = pictureDistance(picture, reference);
    assert.ok(distance < 22, `${label}: differs from the 512 emblem by ${distance.toFixed(1)} per channel`);
  }
});

// --- WebP pictures -----------------------------------------------------------------------------

// Checks the RIFF container and returns the width and height from the lossy key frame's header.
function lossyWebpSize(bytes, label) {
  assert.equal(bytes.toString('latin1', 0, 4), 'RIFF', `${label}: RIFF`);
  assert.equal(bytes.readUInt32LE(4), bytes.length - 8, `${label}: RIFF length`);
  assert.equal(bytes.toString('latin1', 8, 12), 'WEBP', `${label}: WEBP`);
  const chunk = bytes.toString('latin1', 12, 16);
  assert.equal(chunk, 'VP8 ', `${label}: a simple lossy file (VP8), got ${JSON.stringify(chunk)}`);
  const length = bytes.readUInt32LE(16);
  assert.equal(20 + length + (length & 1), bytes.length, `${label}: one chunk filling the file`);
  const frame = bytes.subarray(20, 20 + length);
  assert.equal(frame[0] & 1, 0, `${label}: key frame`);
  assert.deepEqual([...frame.subarray(3, 6)], [0x9d, 0x01, 0x2a], `${label}: VP8 start code`);
  return { width: frame.readUInt16LE(6) & 0x3fff, height: frame.readUInt16LE(8) & 0x3fff };
}

test('the WebP pictures are lossy and of their fixed sizes', () => {
  for (const [name, width, height] of [
    ['brand-logo.webp', 512, 512],
    ['login-poultry.webp', 555, 280],
  ]) {
    assert.deepEqual(lossyWebpSize(asset(name), name), { width, height }, name);
  }
});

// --- The SVG icon ------------------------------------------------------------------------------

// The root element's attributes and its child elements, in document order. Enough XML for a drawing
// that has no text content, CDATA or entities.
function svgElements(text) {
  const body = text.replace(/<\?xml[^>]*\?>/, '').replace(/<!--[\s\S]*?-->/g, '').trim();
  const tags = [...body.matchAll(/<(\/?)([\w:-]+)((?:\s+[\w:-]+\s*=\s*"[^"]*")*)\s*(\/?)>/g)];
  assert.equal(tags.map((t) => t[0]).join('').length, body.replace(/>\s+</g, '><').length, 'nothing but tags');
  const attributes = (source) => Object.fromEntries([...source.matchAll(/([\w:-]+)\s*=\s*"([^"]*)"/g)].map((m) => [m[1], m[2]]));
  const [root, ...rest] = tags;
  assert.equal(root[2], 'svg', 'root element');
  assert.deepEqual(rest.at(-1).slice(1, 3), ['/', 'svg'], 'closing svg last');
  const children = rest.slice(0, -1);
  for (const t of children) assert.ok(!t[1] && t[4], `<${t[2]}> is an empty element directly in the drawing`);
  return { root: attributes(root[3]), children: children.map((t) => ({ name: t[2], ...attributes(t[3]) })) };
}

test('the SVG icon is a hen on a dark tile, drawn by exactly seven elements', () => {
  const { root, children } = svgElements(asset('poultry-icon.svg').toString('utf8'));
  assert.equal(root.viewBox, '0 0 64 64');
  assert.equal(root.xmlns, 'http://www.w3.org/2000/svg');
  // Attributes that only restate a default are dropped before comparing.
  const defaults = { x: '0', y: '0', fill: 'none' };
  const drawn = children.map((c, i) =>
    Object.fromEntries(Object.entries(c).filter(([k, v]) => defaults[k] !== v || (k === 'fill' && i < 6))),
  );
  assert.deepEqual(drawn, [
    { name: 'rect', width: '64', height: '64', rx: '14', fill: '#10251b' },
    { name: 'circle', cx: '30', cy: '34', r: '17', fill: '#f59e0b' },
    { name: 'circle', cx: '43', cy: '22', r: '10', fill: '#f59e0b' },
    { name: 'path', d: 'M51 22l10 5-10 5z', fill: '#fde68a' },
    { name: 'circle', cx: '45', cy: '20', r: '2', fill: '#111827' },
    { name: 'path', d: 'M39 12c2-7 8-7 9 0 4-5 9-2 7 3', fill: '#ef4444' },
    { name: 'path', d: 'M15 48h33', stroke: '#22c55e', 'stroke-width': '4', 'stroke-linecap': 'round' },
  ]);
});
