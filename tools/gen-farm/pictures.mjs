// Pictures for a generated farm: flock photos and a logo as PNG data URLs that a browser decodes. The PNG
// writer is the smallest one that works: 8-bit RGB, one IDAT chunk, each row filtered by its left neighbour.
import { deflateSync } from 'node:zlib';

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

/** The CRC-32 of PNG chunks (and zip and gzip): reflected polynomial 0xedb88320. */
export function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

/**
 * A PNG file of `width` × `height` pixels; `pixel(x, y)` gives [r, g, b], each 0–255.
 * @returns {Buffer}
 */
export function encodePng(width, height, pixel) {
  const row = 1 + width * 3;
  const raw = Buffer.alloc(row * height);
  for (let y = 0; y < height; y++) {
    raw[y * row] = 1; // filter "Sub": each byte minus the same byte of the pixel to its left
    let prev = [0, 0, 0];
    for (let x = 0; x < width; x++) {
      const rgb = pixel(x, y);
      for (let k = 0; k < 3; k++) {
        const v = Math.max(0, Math.min(255, Math.round(rgb[k])));
        raw[y * row + 1 + x * 3 + k] = (v - prev[k]) & 0xff;
        rgb[k] = v;
      }
      prev = rgb;
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8); // 8 bits per sample, RGB, deflate, filter set 0, not interlaced
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw, { level: 6 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

export const pngDataUrl = (png) => `data:image/png;base64,${png.toString('base64')}`;

const mix = (a, b, t) => a.map((v, k) => v + (b[k] - v) * t);

/**
 * A photo of a flock in its shed: a lit back wall, litter on the floor and birds scattered over it, with the
 * grain of a phone camera: 480 × 360 pixels and 120–200 KB as a data URL, about what the batch form keeps of a
 * phone's photo.
 * @param {ReturnType<import('./random.mjs').randomSource>} random
 * @param {{white: boolean}} flock  white broilers or brown layers
 */
export function flockPhoto(random, { white }) {
  const wide = random.chance(0.75);
  const [width, height] = wide ? [480, 360] : [360, 480];
  const horizon = Math.round(height * random.real(0.3, 0.45));
  const wall = [random.int(150, 200), random.int(150, 190), random.int(120, 160)];
  const floor = [random.int(150, 190), random.int(115, 145), random.int(70, 95)];
  const feather = white ? [240, 238, 230] : [150, 80, 40];
  const birds = Array.from({ length: random.int(25, 60) }, () => {
    const y = random.int(horizon + 10, height - 10);
    const size = 8 + ((y - horizon) / (height - horizon)) * 30; // nearer birds look larger
    return { x: random.int(0, width), y, rx: size * random.real(1.1, 1.5), ry: size * random.real(0.7, 0.9) };
  });
  const grain = random.int(1, 3);
  return pngDataUrl(
    encodePng(width, height, (x, y) => {
      let rgb =
        y < horizon ? mix([250, 245, 225], wall, y / horizon) : mix(floor, [110, 80, 50], (y - horizon) / height);
      for (const b of birds) {
        const d = ((x - b.x) / b.rx) ** 2 + ((y - b.y) / b.ry) ** 2;
        if (d < 1) rgb = mix(feather, [feather[0] * 0.7, feather[1] * 0.7, feather[2] * 0.7], d);
      }
      const n = random.int(-grain, grain);
      return [rgb[0] + n, rgb[1] + n, rgb[2] + n];
    }),
  );
}

/** The farm's logo: a round green badge with a ring and an egg in its middle, 240 pixels square. */
export function farmLogo(random) {
  const size = 240;
  const c = size / 2;
  const green = [30 + random.int(0, 30), 120 + random.int(0, 40), 60];
  return pngDataUrl(
    encodePng(size, size, (x, y) => {
      const r = Math.hypot(x - c, y - c) / c;
      const egg = ((x - c) / 42) ** 2 + ((y - c) / (y < c ? 62 : 52)) ** 2;
      if (egg < 1) return mix([255, 245, 215], [230, 200, 150], egg);
      if (r < 0.8) return mix(green, [green[0] * 0.6, green[1] * 0.6, green[2] * 0.6], r);
      if (r < 0.9) return [240, 190, 60];
      if (r < 1) return green;
      return [255, 255, 255];
    }),
  );
}
