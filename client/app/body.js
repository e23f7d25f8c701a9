// The text of a save, built from pieces: the JSON of a run of records is made once and used again while the
// same records stand together in the same order, so a save after one new, changed or deleted record serialises
// that record's block instead of the whole farm. The pieces, joined, are byte for byte what JSON.stringify gives
// for the document (the same keys in the same order).
//
// A block is known by its records themselves (the objects, not their contents): records are never changed in
// place (a form stores a new record object), so a block whose records all stand where they stood still holds
// their JSON. Any change to a list, by any path, shows as records that no block holds, or blocks broken up;
// those records are serialised afresh. A piece is wrapped once (in the window, a Blob: a Blob made of Blobs is
// put together without copying their bytes again, and their bytes live outside the script's heap).

// Records per block: small enough that serialising one again is cheap, large enough that a long list is a
// few hundred pieces.
const BLOCK = 256;

export class DocumentBody {
  /** @param {(text: string) => unknown} wrap  turns a block's JSON text into the piece kept for it */
  constructor(wrap = (text) => text) {
    this.wrap = wrap;
    // Per top-level key: the blocks of its list, each found by its first record.
    this.lists = new Map();
  }

  /** The pieces of a list's JSON, using the blocks of the last save where its records still stand together. */
  listPieces(key, list) {
    const before = this.lists.get(key) ?? new Map();
    const after = new Map();
    const out = ['['];
    let fresh = [];
    const flush = () => {
      for (let at = 0; at < fresh.length; at += BLOCK) add(fresh.slice(at, at + BLOCK), null);
      fresh = [];
    };
    const add = (records, piece) => {
      const block = { records, piece: piece ?? this.wrap(JSON.stringify(records).slice(1, -1)) };
      if (records.length && !after.has(records[0])) after.set(records[0], block);
      out.push(out.length > 1 ? ',' : '', block.piece);
    };
    for (let i = 0; i < list.length; ) {
      const block = typeof list[i] === 'object' && list[i] !== null ? before.get(list[i]) : undefined;
      if (block && stillTogether(block.records, list, i)) {
        flush();
        add(block.records, block.piece);
        i += block.records.length;
      } else {
        fresh.push(list[i]);
        i += 1;
      }
    }
    flush();
    out.push(']');
    this.lists.set(key, after);
    return out.filter((p) => p !== '');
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
      out.push(`${first ? '' : ','}${JSON.stringify(key)}:`, ...pieces);
      first = false;
    }
    for (const key of this.lists.keys()) if (!Array.isArray(doc[key])) this.lists.delete(key);
    out.push('}');
    return out;
  }
}

/** Whether `records` stand in `list` from `at` on, one after another. */
function stillTogether(records, list, at) {
  if (at + records.length > list.length) return false;
  for (let j = 0; j < records.length; j++) if (list[at + j] !== records[j]) return false;
  return true;
}
