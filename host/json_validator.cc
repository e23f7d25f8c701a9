#include "json_validator.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace kavrel {

namespace {

using Byte = unsigned char;

bool isSpace(Byte c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(Byte c) { return c >= '0' && c <= '9'; }
bool isHex(Byte c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

const Byte* skipSpace(const Byte* p, const Byte* end) {
  while (p != end && isSpace(*p)) ++p;
  return p;
}

// Eight bytes at a time: the offset of the first byte that needs a closer look inside a string (a
// quote, a backslash or a control character), or 8 when there is none. Each mask below has its
// lowest set bit exactly at the first matching byte (borrows only run upwards), so on a
// little-endian machine the lowest bit of their union finds it.
int firstSpecial(const Byte* p) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  auto zeroBytes = [&](std::uint64_t x) { return (x - kOnes) & ~x & kHigh; };
  std::uint64_t below20 = (v - kOnes * 0x20) & ~v & kHigh;
  std::uint64_t mask = zeroBytes(v ^ (kOnes * '"')) | zeroBytes(v ^ (kOnes * '\\')) | below20;
  if (mask == 0) return 8;
  if constexpr (std::endian::native == std::endian::little) return std::countr_zero(mask) / 8;
  for (int i = 0; i < 8; ++i)
    if (p[i] == '"' || p[i] == '\\' || p[i] < 0x20) return i;
  return 8;
}

// Scans the rest of a string whose opening quote is already consumed. Returns the byte after the
// closing quote, or nullptr when the string is malformed or unterminated.
const Byte* scanString(const Byte* p, const Byte* end) {
  while (true) {
    while (end - p >= 8) {
      int k = firstSpecial(p);
      p += k;
      if (k < 8) break;
    }
    if (p == end) return nullptr;
    Byte c = *p++;
    if (c == '"') return p;
    if (c < 0x20) return nullptr;
    if (c != '\\') continue;
    if (p == end) return nullptr;
    c = *p++;
    if (c == 'u') {
      if (end - p < 4 || !isHex(p[0]) || !isHex(p[1]) || !isHex(p[2]) || !isHex(p[3])) return nullptr;
      p += 4;
    } else if (!std::strchr("\"\\/bfnrt", c) || c == 0) {
      return nullptr;
    }
  }
}

// -? (0 | [1-9][0-9]*) (.[0-9]+)? ([eE][+-]?[0-9]+)?  Returns the byte after it, or nullptr.
const Byte* scanNumber(const Byte* p, const Byte* end) {
  if (p != end && *p == '-') ++p;
  if (p == end) return nullptr;
  if (*p == '0') {
    ++p;
  } else if (isDigit(*p)) {
    while (p != end && isDigit(*p)) ++p;
  } else {
    return nullptr;
  }
  if (p != end && *p == '.') {
    ++p;
    if (p == end || !isDigit(*p)) return nullptr;
    while (p != end && isDigit(*p)) ++p;
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != end && (*p == '+' || *p == '-')) ++p;
    if (p == end || !isDigit(*p)) return nullptr;
    while (p != end && isDigit(*p)) ++p;
  }
  return p;
}

const Byte* scanWord(const Byte* p, const Byte* end, std::string_view word) {
  if (static_cast<std::size_t>(end - p) < word.size() || std::memcmp(p, word.data(), word.size()) != 0) return nullptr;
  return p + word.size();
}

}  // namespace

bool isValidJson(std::string_view text) {
  const Byte* p = reinterpret_cast<const Byte*>(text.data());
  const Byte* const end = p + text.size();
  // One entry per open container: true for an object, false for an array.
  bool inObject[kMaxJsonDepth];
  int depth = 0;
  // Saved documents are mostly compact, so look at one byte before calling the space loop.
  auto space = [&] {
    if (p != end && *p <= ' ') p = skipSpace(p, end);
  };

  // A state machine over three states, written with jumps so that each state knows its successor
  // and no state variable is dispatched on every token.
  space();
value:
  if (p == end) return false;
  switch (*p) {
    case '{':
    case '[': {
      bool object = *p == '{';
      if (depth == kMaxJsonDepth) return false;
      inObject[depth++] = object;
      ++p;
      space();
      if (p != end && *p == (object ? '}' : ']')) {
        ++p;
        --depth;
        goto afterValue;
      }
      if (object) goto key;
      goto value;
    }
    case '"':
      p = scanString(p + 1, end);
      break;
    case 't':
      p = scanWord(p, end, "true");
      break;
    case 'f':
      p = scanWord(p, end, "false");
      break;
    case 'n':
      p = scanWord(p, end, "null");
      break;
    default:
      p = scanNumber(p, end);
      break;
  }
  if (!p) return false;
afterValue:
  space();
  if (depth == 0) return p == end;
  if (p == end) return false;
  if (*p == ',') {
    ++p;
    space();
    if (inObject[depth - 1]) goto key;
    goto value;
  }
  if (*p != (inObject[depth - 1] ? '}' : ']')) return false;
  ++p;
  --depth;
  goto afterValue;
key:
  if (p == end || *p != '"') return false;
  p = scanString(p + 1, end);
  if (!p) return false;
  space();
  if (p == end || *p != ':') return false;
  ++p;
  space();
  goto value;
}

}  // namespace kavrel
