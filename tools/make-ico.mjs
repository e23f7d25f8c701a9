#!/usr/bin/env node
// Packs square PNG images into one Windows icon file, each entry stored as its PNG, in the order given.
// Usage: make-ico.mjs OUT.ico IMAGE.png...
import { readFileSync, writeFileSync } from 'node:fs';

const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function pngSize(bytes, path) {
  if (!bytes.subarray(0, 8).equals(PNG_SIGNATURE) || bytes.toString('latin1', 12, 16) !== 'IHDR') {
    throw new Error(`${path} is not a PNG`);
  }
  const width = bytes.readUInt32BE(16);
  const height = bytes.readUInt32BE(20);
  if (width !== height || width < 1 || width > 256) throw new Error(`${path} is ${width}x${height}, not square up to 256`);
  return width;
}

function packIco(images) {
  const header = Buffer.alloc(6);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2); // 1: icon, not cursor
  header.writeUInt16LE(images.length, 4);
  const directory = Buffer.alloc(16 * images.length);
  let offset = header.length + directory.length;
  images.forEach(({ size, bytes }, i) => {
    const e = 16 * i;
    directory.writeUInt8(size % 256, e); // a byte cannot hold 256, which the format writes as 0
    directory.writeUInt8(size % 256, e + 1);
    directory.writeUInt8(0, e + 2); // no palette
    directory.writeUInt8(0, e + 3);
    directory.writeUInt16LE(1, e + 4); // colour planes
    directory.writeUInt16LE(32, e + 6); // bits per pixel
    directory.writeUInt32LE(bytes.length, e + 8);
    directory.writeUInt32LE(offset, e + 12);
    offset += bytes.length;
  });
  return Buffer.concat([header, directory, ...images.map((image) => image.bytes)]);
}

const [out, ...inputs] = process.argv.slice(2);
if (!out || inputs.length === 0) {
  console.error('usage: make-ico.mjs OUT.ico IMAGE.png...');
  process.exit(2);
}
const images = inputs.map((path) => {
  const bytes = readFileSync(path);
  return { size: pngSize(bytes, path), bytes };
});
writeFileSync(out, packIco(images));
