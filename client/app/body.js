// The text of a save, built from pieces: the JSON of a run of records is made once and used again while the
// same records stand together in the same order, so a save after one new, changed or deleted record serialises
// that record's block instead of the whole farm. The pieces, joined, are byte for byte what JSON.stringify gives
// for the document (the same keys in the same order).
//
// A block is known by its records themselves (the objects, not their contents): records are never changed in place (a
// form stores a new record object, and upsert refuses one that already stands), so a block whose records all stand
// where they stood still holds their JSON. Any change to a list, by any path, shows as records that no block holds, or
// blocks broken up; those records are serialised afresh. Blocks stand in runs, kept the same way by their blocks: a
// save joins a list's runs, not its blocks. A piece is wrapped once (in the window, a Blob: a Blob made of Blobs is put
// together without copying their bytes again, and their bytes live outside the script's heap; but the browser takes
// time for every Blob that a new one is made of, so the body of a long farm is made of a few dozen runs rather than
// hundreds of blocks; and making any Blob costs time of its own in a busy page: the figures are in
// bench/results/figures-behind-the-code.md). The small block at the front of a list, where new records go and which
// each of them makes again, is left as text, and so is its run: a save after a new record then makes one Blob, the
// body's own.

// Records per block: small enough that serialising one again is cheap, large enough that a long list is a
// few hundred blocks.
const BLOCK = 256;
// Blocks per run: making a run again after a change costs a Blob of its blocks.
const RUN = 16;
// A kept group of less than a quarter of its size that follows new items is made again with them, so that
// records added one at a time (each a group of its own at first) do not leave a piece each.
const SMALL = 4;

/**
 * Groups of `size` items over `items`, in order: the groups of `before` (found by their first item) whose items
 * still stand together, and for the rest new groups made by `make`.
 * @template T, G
 * @param {T[]} items
 * @param {Map<T, {items: T[]}>} before  the groups of the last call, by first item
 * @param {number} size
 * @param {(items: T[]) => {items: T[]}} make
 */
function regroup(items, before, size, make) {
  const after = new Map();
  const groups = [];
  let fresh = [];
  const add = (group) => {
    if (!after.has(group.items[0])) after.set(group.items[0], group);
    groups.push(group);
  };
  const flush = () => {
    for (let at = 0; at < fresh.length; at += size) add(make(fresh.slice(at, at + size)));
    fresh = [];
  };
  for (let i = 0; i < items.length; ) {
    const group = standingAt(before, items, i);
    if (group && (fresh.length === 0 || group.items.length * SMALL >= size)) {
      flush();
      add(group);
      i += group.items.length;
    } else {
      fresh.push(items[i]);
      i += 1;
    }
  }
  flush();
  return { after, groups };
}

/** Adds `piece` to `out`, joined to the text before it when both are text: a Blob of fewer parts is made faster. */
function append(out, piece) {
  const last = out.length - 1;
  if (typeof piece === 'string' && typeof out[last] === 'string') out[last] += piece;
  else out.push(piece);
}

/** `pieces` with a comma between each two. */
function commaSeparated(pieces) {
  const out = [];
  for (const piece of pieces) {
    if (out.length) out.push(',');
    out.push(piece);
  }
  return out;
}

export class DocumentBody {
  /** @param {(parts: unknown[]) => unknown} wrap  turns text and pieces, in order, into the piece kept for them */
  constructor(wrap = (parts) => parts.join('')) {
    this.wrap = wrap;
    // Per top-level key: the list these pieces were last made for, and the blocks and the runs of its JSON,
    // each found by its first record or block.
    this.lists = new Map();
    // Per top-level key: how far the blocks of a list not yet saved have been made ahead of its first save.
    this.ahead = new Map();
  }

  /** A block of `records`, which stand in `list`. */
  block(records, list) {
    const text = JSON.stringify(records).slice(1, -1);
    // New records go to the front, where a small block is made again with each of them (and a short list is one
    // such block): wrapping it would be thrown away with the next record, so it goes as text.
    const front = records[0] === list[0] && records.length * SMALL < BLOCK;
    return { items: records, piece: front ? text : this.wrap([text]), wrapped: !front };
  }

  /** The pieces of a list's JSON, using the blocks and runs of the last save where they still stand together. */
  listPieces(key, list) {
    const last = this.lists.get(key) ?? { blocks: new Map(), runs: new Map() };
    const blocks = regroup(list, last.blocks, BLOCK, (records) => this.block(records, list));
    const runs = regroup(blocks.groups, last.runs, RUN, (group) => {
      const pieces = commaSeparated(group.map((b) => b.piece));
      // A run holding a block that goes as text is made again as often; its blocks go into the body as they are.
      const wrapped = group.length > 1 && group.every((b) => b.wrapped);
      return { items: group, pieces: wrapped ? [this.wrap(pieces)] : pieces };
    });
    this.lists.set(key, { list, blocks: blocks.after, runs: runs.after });
    this.ahead.delete(key);
    const out = ['['];
    for (const [i, run] of runs.groups.entries()) {
      if (i > 0) append(out, ',');
      for (const piece of run.pieces) append(out, piece);
    }
    append(out, ']');
    return out;
  }

  /**
   * Makes the pieces of the lists of `doc` that no save has seen yet, a block at a time while `more()` says there
   * is time, so that the first save after loading serialises only what changed, as every later one does. True
   * once every list has its pieces. What a save makes of them is the same either way: a save keeps only the
   * blocks whose records still stand together.
   * @param {object} doc
   * @param {() => boolean} more
   */
  makeAhead(doc, more) {
    for (const key of Object.keys(doc)) {
      const list = doc[key];
      if (!Array.isArray(list) || this.lists.get(key)?.list === list) continue;
      if (!this.lists.has(key)) this.lists.set(key, { list: null, blocks: new Map(), runs: new Map() });
      const { blocks } = this.lists.get(key);
      if (this.ahead.get(key)?.list !== list) this.ahead.set(key, { list, at: 0 });
      const ahead = this.ahead.get(key);
      while (ahead.at < list.length) {
        if (!more()) return false;
        let block = standingAt(blocks, list, ahead.at);
        if (!block) {
          block = this.block(list.slice(ahead.at, ahead.at + BLOCK), list);
          blocks.set(block.items[0], block);
        }
        ahead.at += block.items.length;
      }
      if (!more()) return false;
      this.listPieces(key, list); // its runs
    }
    return true;
  }

  /**
   * The document's JSON as pieces, in key order: plain text for the keys and the small values, kept or newly
   * made pieces for the lists.
   * @param {object} doc
   * @returns {unknown[]}
   */
  pieces(doc) {
    const out = ['{'];
    let first = true;
    const keys = Object.keys(doc);
    for (const key of keys) {
      const value = doc[key];
      let pieces;
      if (Array.isArray(value)) pieces = this.listPieces(key, value);
      else {
        const text = JSON.stringify(value);
        if (text === undefined) continue; // JSON leaves out undefined values and functions, and their keys
        pieces = [text];
      }
      append(out, `${first ? '' : ','}${JSON.stringify(key)}:`);
      for (const piece of pieces) append(out, piece);
      first = false;
    }
    for (const key of this.lists.keys()) if (!Array.isArray(doc[key])) this.lists.delete(key);
    append(out, '}');
    return out;
  }
}

/** The group of `before` that begins with the item at `at` of `list` and still stands there whole, if any. */
function standingAt(before, list, at) {
  const first = list[at];
  const group = typeof first === 'object' && first !== null ? before.get(first) : undefined;
  return group && stillTogether(group.items, list, at) ? group : undefined;
}

/** Whether `items` stand in `list` from `at` on, one after another. */
function stillTogether(items, list, at) {
  if (at + items.length > list.length) return false;
  for (let j = 0; j < items.length; j++) if (list[at + j] !== items[j]) return false;
  return true;
}
