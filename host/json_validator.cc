#include "json_validator.h"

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

// Eight bytes at a time: does any of them need a closer look inside a string (a quote, a
// backslash or a control character)? Exact for the whole word, whatever the byte order.
bool wordNeedsLook(const Byte* p) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  auto hasZero = [&](std::uint64_t x) { return (x - kOnes) & ~x & kHigh; };
  std::uint64_t below20 = (v - kOnes * 0x20) & ~v & kHigh;
  return (hasZero(v ^ (kOnes * '"')) | hasZero(v ^ (kOnes * '\\')) | below20) != 0;
}

// Scans the rest of a string whose opening quote is already consumed. Returns the byte after the
// closing quote, or nullptr when the string is malformed or unterminated.
const Byte* scanString(const Byte* p, const Byte* end) {
  while (true) {
    while (end - p >= 8 && !wordNeedsLook(p)) p += 8;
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

  enum class Next { kValue, kKey, kAfterValue } next = Next::kValue;
  p = skipSpace(p, end);
  while (true) {
    switch (next) {
      case Next::kValue: {
        if (p == end) return false;
        Byte c = *p;
        if (c == '{' || c == '[') {
          if (depth == kMaxJsonDepth) return false;
          inObject[depth++] = c == '{';
          p = skipSpace(p + 1, end);
          if (p != end && *p == (c == '{' ? '}' : ']')) {
            ++p;
            --depth;
            next = Next::kAfterValue;
          } else {
            next = c == '{' ? Next::kKey : Next::kValue;
          }
          continue;
        }
        if (c == '"') {
          p = scanString(p + 1, end);
        } else if (c == 't') {
          p = scanWord(p, end, "true");
        } else if (c == 'f') {
          p = scanWord(p, end, "false");
        } else if (c == 'n') {
          p = scanWord(p, end, "null");
        } else {
          p = scanNumber(p, end);
        }
        if (!p) return false;
        next = Next::kAfterValue;
        continue;
      }
      case Next::kKey:
        if (p == end || *p != '"') return false;
        p = scanString(p + 1, end);
        if (!p) return false;
        p = skipSpace(p, end);
        if (p == end || *p != ':') return false;
        p = skipSpace(p + 1, end);
        next = Next::kValue;
        continue;
      case Next::kAfterValue:
        p = skipSpace(p, end);
        if (depth == 0) return p == end;
        if (p == end) return false;
        if (*p == ',') {
          p = skipSpace(p + 1, end);
          next = inObject[depth - 1] ? Next::kKey : Next::kValue;
        } else if (*p == (inObject[depth - 1] ? '}' : ']')) {
          ++p;
          --depth;
        } else {
          return false;
        }
        continue;
    }
  }
}

}  // namespace kavrel
