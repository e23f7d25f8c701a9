#!/usr/bin/env node
// Makes a realistic farm document for benchmarks, drills and tests: years of sheds, flocks, daily records,
// feed, medicine, eggs, sales, parties, payments and costs, the same document for the same options.
//
//   node tools/gen-farm.mjs --years 5 --out farm-5y.json       # about 5.3 MiB
//   node tools/gen-farm.mjs --years 1 --photos 3 --logo >farm.json
//
// Options: --years Y (default 5; 1 ≈ 1 MiB, 20 ≈ 23 MiB), --seed S (default 1), --end YYYY-MM-DD (the last
// day, default 2026-09-24), --photos N (the N newest batches get a photo), --logo, --indent N (default 0:
// compact, as the program saves it), --out FILE (default: the standard output). A summary goes to stderr.
import { writeFileSync } from 'node:fs';
import { parseArgs } from 'node:util';
import { DEFAULT_END, generateFarm } from './gen-farm/farm.mjs';

const { values: opts } = parseArgs({
  options: {
    years: { type: 'string', default: '5' },
    seed: { type: 'string', default: '1' },
    end: { type: 'string', default: DEFAULT_END },
    photos: { type: 'string', default: '0' },
    logo: { type: 'boolean', default: false },
    indent: { type: 'string', default: '0' },
    out: { type: 'string' },
    help: { type: 'boolean', short: 'h', default: false },
  },
});
if (opts.help) {
  console.log('usage: node tools/gen-farm.mjs [--years Y] [--seed S] [--end YYYY-MM-DD] [--photos N] [--logo] ' +
    '[--indent N] [--out FILE]');
  process.exit(0);
}

const years = Number(opts.years);
const photos = Number(opts.photos);
if (!(years > 0) || !(photos >= 0)) {
  console.error('--years must be more than 0 and --photos 0 or more');
  process.exit(2);
}
const doc = generateFarm({ years, seed: opts.seed, end: opts.end, photos, logo: opts.logo });
const text = JSON.stringify(doc, null, Number(opts.indent) || undefined);
if (opts.out) writeFileSync(opts.out, text);
else process.stdout.write(text);

const bytes = Buffer.byteLength(text);
const records = Object.values(doc).filter(Array.isArray);
console.error(`${opts.out ?? 'stdout'}: ${bytes} bytes (${(bytes / 1048576).toFixed(2)} MiB), ${years} years to ` +
  `${opts.end}, seed ${opts.seed}, ${records.reduce((n, list) => n + list.length, 0)} records` +
  `${photos ? `, ${doc.batches.filter((b) => b.photo).length} photos` : ''}${opts.logo ? ', a logo' : ''}`);
