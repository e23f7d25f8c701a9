// A reader of the Shell's shortcut files (.lnk): the target as the link's location record holds it, and
// the strings that follow (working folder, arguments, icon).

const HAS_ID_LIST = 0x1;
const HAS_LINK_INFO = 0x2;
const HAS_NAME = 0x4;
const HAS_RELATIVE_PATH = 0x8;
const HAS_WORKING_DIR = 0x10;
const HAS_ARGUMENTS = 0x20;
const HAS_ICON_LOCATION = 0x40;
const IS_UNICODE = 0x80;
const VOLUME_AND_LOCAL_BASE_PATH = 0x1;

const SHELL_LINK_CLSID = '0114020000000000c000000000000046';

/**
 * The fields of a shortcut file; a field the file does not hold is undefined. The link's narrow strings
 * are in the code page of the program that saved it: `ansi` names it (the host runs with UTF-8 as its
 * code page, which its manifest asks for).
 */
export function readShortcut(buf, { ansi = 'utf8' } = {}) {
  if (buf.readUInt32LE(0) !== 0x4c || buf.toString('hex', 4, 20) !== SHELL_LINK_CLSID) {
    throw new Error('not a Shell shortcut');
  }
  const flags = buf.readUInt32LE(0x14);
  const out = { iconIndex: buf.readInt32LE(0x38), showCommand: buf.readUInt32LE(0x3c) };
  let p = 0x4c;
  if (flags & HAS_ID_LIST) p += 2 + buf.readUInt16LE(p);
  if (flags & HAS_LINK_INFO) {
    const size = buf.readUInt32LE(p);
    const headerSize = buf.readUInt32LE(p + 4);
    const infoFlags = buf.readUInt32LE(p + 8);
    if (infoFlags & VOLUME_AND_LOCAL_BASE_PATH) {
      const cString = (at) => buf.toString(ansi, at, buf.indexOf(0, at));
      const wString = (at) => {
        let end = at;
        while (buf.readUInt16LE(end) !== 0) end += 2;
        return buf.toString('utf16le', at, end);
      };
      // The Unicode forms come with the longer header; the ANSI ones are always there.
      out.target = headerSize >= 0x24
        ? wString(p + buf.readUInt32LE(p + 0x1c)) + wString(p + buf.readUInt32LE(p + 0x20))
        : cString(p + buf.readUInt32LE(p + 0x10)) + cString(p + buf.readUInt32LE(p + 0x18));
    }
    p += size;
  }
  const unicode = Boolean(flags & IS_UNICODE);
  const next = () => {
    const count = buf.readUInt16LE(p);
    const bytes = unicode ? count * 2 : count;
    const text = buf.toString(unicode ? 'utf16le' : ansi, p + 2, p + 2 + bytes);
    p += 2 + bytes;
    // Wine counts the closing NUL in; the format does not.
    return text.replace(/\0+$/, '');
  };
  if (flags & HAS_NAME) out.name = next();
  if (flags & HAS_RELATIVE_PATH) out.relativePath = next();
  if (flags & HAS_WORKING_DIR) out.workingDir = next();
  if (flags & HAS_ARGUMENTS) out.arguments = next();
  if (flags & HAS_ICON_LOCATION) out.iconLocation = next();
  return out;
}
