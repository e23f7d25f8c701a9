// A small reader of a Windows executable: enough of the PE format to list the DLLs it imports and to find
// the resource tree, and of the version resource to read its numbers and strings.

// The headers of the 64-bit PE image in `buf`: the address of each data directory, and where an address
// of the loaded image lies in the file.
function image(buf) {
  if (buf.toString('latin1', 0, 2) !== 'MZ') throw new Error('not an executable: no MZ header');
  const pe = buf.readUInt32LE(0x3c);
  if (buf.toString('latin1', pe, pe + 4) !== 'PE\0\0') throw new Error('no PE signature');
  const sections = buf.readUInt16LE(pe + 6);
  const optionalSize = buf.readUInt16LE(pe + 20);
  const optional = pe + 24;
  const magic = buf.readUInt16LE(optional);
  if (magic !== 0x20b) throw new Error(`not a 64-bit image (optional header magic ${magic.toString(16)})`);

  const table = optional + optionalSize;
  const spans = [];
  for (let i = 0; i < sections; i++) {
    const s = table + i * 40;
    spans.push({
      rva: buf.readUInt32LE(s + 12),
      size: Math.max(buf.readUInt32LE(s + 8), buf.readUInt32LE(s + 16)),
      raw: buf.readUInt32LE(s + 20),
    });
  }
  return {
    // PE32+: the data directories begin 112 bytes into the optional header, 8 bytes each.
    directory: (index) => buf.readUInt32LE(optional + 112 + index * 8),
    offsetOf: (rva) => {
      const s = spans.find((x) => rva >= x.rva && rva < x.rva + x.size);
      if (!s) throw new Error(`address ${rva.toString(16)} lies in no section`);
      return rva - s.rva + s.raw;
    },
  };
}

const text = (buf, at) => buf.toString('latin1', at, buf.indexOf(0, at));

/**
 * The DLLs the PE image in `buf` names in its import and delay-import tables, as written there:
 * `{ imports, delayed }`, each a list of DLL names.
 */
export function peImports(buf) {
  const { directory, offsetOf } = image(buf);
  const names = (rva, size, nameAt) => {
    const out = [];
    for (let at = rva && offsetOf(rva); rva; at += size) {
      const name = buf.readUInt32LE(at + nameAt);
      if (!name) break;
      out.push(text(buf, offsetOf(name)));
    }
    return out;
  };
  // An import descriptor is 20 bytes with the name's address at 12; a delay-load one 32 bytes, at 4.
  return { imports: names(directory(1), 20, 12), delayed: names(directory(13), 32, 4) };
}

/** The resources of the PE image in `buf`: Map of type id → Map of name id → bytes of the first language. */
export function peResources(buf) {
  const { directory, offsetOf } = image(buf);
  const resourceRva = directory(2);
  if (!resourceRva) return new Map();

  const base = offsetOf(resourceRva);
  // One level of the tree: its entries as [id or name, offset of what the entry points at, is a subfolder].
  const level = (at) => {
    const count = buf.readUInt16LE(at + 12) + buf.readUInt16LE(at + 14);
    const out = [];
    for (let i = 0; i < count; i++) {
      const e = at + 16 + i * 8;
      const name = buf.readUInt32LE(e);
      const target = buf.readUInt32LE(e + 4);
      let key = name;
      if (name & 0x80000000) {
        const n = base + (name & 0x7fffffff);
        key = buf.toString('utf16le', n + 2, n + 2 + 2 * buf.readUInt16LE(n));
      }
      out.push([key, base + (target & 0x7fffffff), Boolean(target & 0x80000000)]);
    }
    return out;
  };

  const types = new Map();
  for (const [type, typeAt] of level(base)) {
    const names = new Map();
    for (const [name, nameAt] of level(typeAt)) {
      const [, leaf] = level(nameAt)[0];
      const rva = buf.readUInt32LE(leaf);
      const size = buf.readUInt32LE(leaf + 4);
      const start = offsetOf(rva);
      names.set(name, buf.subarray(start, start + size));
    }
    types.set(type, names);
  }
  return types;
}

export const RT_ICON = 3;
export const RT_GROUP_ICON = 14;
export const RT_VERSION = 16;
export const RT_MANIFEST = 24;

// One block of a version resource: its key, value bytes and children, each aligned to 4 bytes.
function versionBlock(buf, at) {
  const length = buf.readUInt16LE(at);
  const valueLength = buf.readUInt16LE(at + 2);
  const isText = buf.readUInt16LE(at + 4) === 1;
  let p = at + 6;
  let key = '';
  for (; buf.readUInt16LE(p) !== 0; p += 2) key += String.fromCharCode(buf.readUInt16LE(p));
  p = (p + 2 + 3) & ~3;
  const valueBytes = isText ? valueLength * 2 : valueLength;
  const value = buf.subarray(p, p + valueBytes);
  p = (p + valueBytes + 3) & ~3;
  const children = [];
  while (p < at + length) {
    const child = versionBlock(buf, p);
    children.push(child);
    p = (p + child.length + 3) & ~3;
  }
  return { key, value, isText, children, length };
}

/**
 * The version resource: the fixed file and product versions as "a.b.c.d" and the strings of its first
 * string table by name.
 */
export function versionInfo(bytes) {
  const root = versionBlock(bytes, 0);
  if (root.key !== 'VS_VERSION_INFO') throw new Error(`version resource named ${root.key}`);
  const fixed = root.value;
  if (fixed.readUInt32LE(0) !== 0xfeef04bd) throw new Error('no fixed file information');
  const quad = (hi, lo) => [fixed.readUInt32LE(hi) >>> 16, fixed.readUInt32LE(hi) & 0xffff,
    fixed.readUInt32LE(lo) >>> 16, fixed.readUInt32LE(lo) & 0xffff].join('.');
  const strings = {};
  const table = root.children.find((c) => c.key === 'StringFileInfo')?.children[0];
  for (const s of table?.children ?? []) strings[s.key] = s.value.toString('utf16le').replace(/\0+$/, '');
  return {
    fileVersion: quad(8, 12),
    productVersion: quad(16, 20),
    fileType: fixed.readUInt32LE(36),
    language: table?.key,
    strings,
  };
}

/** The entries of an icon group: size in pixels (0 stands for 256) and the id of each image. */
export function iconGroup(bytes) {
  const count = bytes.readUInt16LE(4);
  return Array.from({ length: count }, (_, i) => {
    const e = 6 + i * 14;
    return { width: bytes[e], height: bytes[e + 1], bits: bytes.readUInt16LE(e + 6), bytes: bytes.readUInt32LE(e + 8), id: bytes.readUInt16LE(e + 12) };
  });
}
