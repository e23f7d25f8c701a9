// A seeded source of random choices, so a farm is made again exactly from its seed: the same seed text
// always gives the same sequence, on every machine.

// FNV-1a over the seed text: four 32-bit words to start the generator from.
function seedWords(text) {
  const words = [];
  let h = 0x811c9dc5;
  for (let round = 0; round < 4; round++) {
    for (const c of `${round}:${text}`) h = Math.imul(h ^ c.codePointAt(0), 0x01000193) >>> 0;
    words.push(h || 1);
  }
  return words;
}

/** A generator of the xoshiro128** family over a text seed, with the draws the farm needs. */
export function randomSource(seed) {
  let [a, b, c, d] = seedWords(String(seed));
  const rotl = (x, k) => (x << k) | (x >>> (32 - k));
  const next = () => {
    const result = Math.imul(rotl(Math.imul(b, 5), 7), 9) >>> 0;
    const t = b << 9;
    c ^= a;
    d ^= b;
    b ^= c;
    a ^= d;
    c ^= t;
    d = rotl(d, 11);
    return result / 4294967296;
  };
  for (let i = 0; i < 16; i++) next();

  const random = {
    next,
    /** An integer from lo to hi, both included. */
    int: (lo, hi) => lo + Math.floor(next() * (hi - lo + 1)),
    /** A number from lo up to hi. */
    real: (lo, hi) => lo + next() * (hi - lo),
    chance: (p) => next() < p,
    pick: (list) => list[Math.floor(next() * list.length)],
    /** One of `weights`' keys, each as likely as its weight. */
    weighted(weights) {
      const entries = Object.entries(weights);
      let roll = next() * entries.reduce((s, [, w]) => s + w, 0);
      for (const [key, w] of entries) {
        roll -= w;
        if (roll < 0) return key;
      }
      return entries[entries.length - 1][0];
    },
    /** How many of `mean` expected events happen (Knuth's method; a normal approximation past 30). */
    count(mean) {
      if (mean <= 0) return 0;
      if (mean > 30) return Math.max(0, Math.round(mean + Math.sqrt(mean) * random.normal()));
      const limit = Math.exp(-mean);
      let k = 0;
      for (let p = next(); p > limit; p *= next()) k++;
      return k;
    },
    normal() {
      const u = 1 - next();
      return Math.sqrt(-2 * Math.log(u)) * Math.cos(2 * Math.PI * next());
    },
  };
  return random;
}
