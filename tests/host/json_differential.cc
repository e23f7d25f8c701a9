#include "json_differential.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <random>

#include "json_validator.h"

namespace kavrel::fuzz {

namespace {

using Rng = std::mt19937_64;

std::uint64_t splitMix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// Numbers where parsers round, overflow or switch representation.
constexpr std::array<std::string_view, 26> kEdgeNumbers = {
    "-0",
    "0.0",
    "-0.0e-0",
    "0e0",
    "0E+00",
    "1e400",
    "-1e400",
    "1e-400",
    "1E+308",
    "1.7976931348623157e308",
    "1.7976931348623159e308",
    "4.9e-324",
    "2.2250738585072014e-308",
    "9223372036854775807",
    "9223372036854775808",
    "-9223372036854775808",
    "-9223372036854775809",
    "18446744073709551615",
    "18446744073709551616",
    "123456789012345678901234567890",
    "0.000000000000000000000000000001",
    "1e007",
    "1e99999999999999999999",
    "123.456e-789",
    "-1.5E-10",
    "100000000000000000000000000000000000000000000000000000000000000000000000000e-60",
};

// Bytes and fragments that mutations insert: JSON's own punctuation, the starts of its tokens, and
// what a careless writer or a broken transfer puts in.
constexpr std::string_view kPunctuation = "{}[]:,\"\\ \t\r\n0123456789-+.eEtrufalsn/uU";
constexpr std::array<std::string_view, 24> kFragments = {
    " ",
    "\t",
    "\r\n",
    "\f",
    "\v",
    std::string_view("\0", 1),
    "\xc2\xa0",
    "\xef\xbb\xbf",
    "\\u",
    "\\uD800",
    "\\uDC00\\u0041",
    "\\x41",
    "\"",
    "\\",
    "true",
    "nul",
    "-",
    "1e",
    ",",
    "}",
    "]",
    "[{\"k\":",
    "\x1f",
    "\x01",
};

class Maker {
 public:
  explicit Maker(Rng& rng) : rng_(rng) {}

  std::string document() {
    out_.clear();
    if (pick(400) == 0) {
      deep();
    } else {
      space();
      value(0, 1 + pick(7));
      space();
    }
    return std::move(out_);
  }

 private:
  std::uint64_t pick(std::uint64_t n) { return rng_() % n; }
  bool chance(int percent) { return static_cast<int>(pick(100)) < percent; }

  // Mostly compact, as the client saves; sometimes every kind of space.
  void space() {
    if (chance(70)) return;
    for (int n = 1 + pick(3); n > 0; --n) out_ += " \t\r\n"[pick(4)];
  }

  void value(int depth, int maxDepth) {
    int kind = pick(depth < maxDepth ? 8 : 6);
    switch (kind) {
      case 0:
      case 1:
        return string();
      case 2:
      case 3:
        return number();
      case 4:
        out_ += std::array<std::string_view, 3>{"true", "false", "null"}[pick(3)];
        return;
      case 5:
        return depth < maxDepth ? container(depth, maxDepth, pick(2) == 0) : string();
      default:
        return container(depth, maxDepth, kind == 6);
    }
  }

  void container(int depth, int maxDepth, bool object) {
    out_ += object ? '{' : '[';
    space();
    int members = pick(4) == 0 ? 0 : 1 + pick(6);
    for (int i = 0; i < members; ++i) {
      if (i > 0) {
        out_ += ',';
        space();
      }
      if (object) {
        string();
        space();
        out_ += ':';
        space();
      }
      value(depth + 1, maxDepth);
      space();
    }
    out_ += object ? '}' : ']';
  }

  void hex4(unsigned v) {
    static constexpr char kLower[] = "0123456789abcdef", kUpper[] = "0123456789ABCDEF";
    const char* digits = chance(50) ? kLower : kUpper;
    for (int shift = 12; shift >= 0; shift -= 4) out_ += digits[(v >> shift) & 0xf];
  }

  // Lengths cross the validator's eight-byte steps at every offset.
  void string() {
    out_ += '"';
    int pieces = chance(30) ? pick(60) : pick(10);
    for (int i = 0; i < pieces; ++i) {
      switch (pick(12)) {
        case 0:
          out_ += '\\';
          out_ += "\"\\/bfnrt"[pick(8)];
          break;
        case 1:  // any code unit, surrogates of both halves included
          out_ += "\\u";
          hex4(pick(0x10000));
          break;
        case 2:  // a lone surrogate, or a pair
          out_ += "\\u";
          hex4(0xd800 + pick(0x800));
          if (chance(50)) {
            out_ += "\\u";
            hex4(0xdc00 + pick(0x400));
          }
          break;
        case 3:
          out_ += "\xe0\xa6\x95";  // a Bengali letter
          break;
        case 4:
          out_ += chance(50) ? "\xc3\xa9" : "\xf0\x9f\x90\x94";
          break;
        case 5:  // not UTF-8 at all
          out_ += static_cast<char>(0x80 + pick(0x80));
          break;
        case 6:
          out_ += "\\u0000";
          break;
        case 7:
          out_ += '\x7f';
          break;
        default: {
          char c = static_cast<char>(0x20 + pick(0x5f));
          out_ += (c == '"' || c == '\\') ? 'q' : c;
        }
      }
    }
    out_ += '"';
  }

  void digits(int n, bool leadingNonZero) {
    for (int i = 0; i < n; ++i) out_ += static_cast<char>('0' + (i == 0 && leadingNonZero ? 1 + pick(9) : pick(10)));
  }

  void number() {
    if (chance(25)) {
      out_ += kEdgeNumbers[pick(kEdgeNumbers.size())];
      return;
    }
    if (chance(30)) out_ += '-';
    int intDigits = chance(3) ? 300 + pick(100) : 1 + pick(chance(20) ? 25 : 4);
    if (intDigits == 1 || chance(10)) {
      out_ += static_cast<char>('0' + pick(10));
    } else {
      digits(intDigits, true);
    }
    if (chance(35)) {
      out_ += '.';
      digits(1 + pick(chance(10) ? 40 : 5), false);
    }
    if (chance(30)) {
      out_ += "eE"[pick(2)];
      if (chance(60)) out_ += "+-"[pick(2)];
      digits(1 + pick(chance(20) ? 8 : 3), false);
    }
  }

  // Nesting at and around the limit, of arrays, objects or both.
  void deep() {
    const int levels = chance(70) ? kMaxJsonDepth - 2 + static_cast<int>(pick(5)) : 1 + pick(kMaxJsonDepth + 3);
    const int style = pick(3);
    std::string closers;
    for (int i = 0; i < levels; ++i) {
      bool object = style == 1 || (style == 2 && pick(2) == 0);
      out_ += object ? "{\"k\":" : "[";
      closers += object ? '}' : ']';
    }
    out_ += chance(50) ? "0" : "[]";
    out_.append(closers.rbegin(), closers.rend());
  }

  Rng& rng_;
  std::string out_;
};

void mutate(Rng& rng, std::string& doc) {
  auto pick = [&](std::uint64_t n) { return rng() % n; };
  for (int n = 1 + pick(5); n > 0; --n) {
    std::size_t at = pick(doc.size() + 1);
    switch (pick(10)) {
      case 0:  // flip one bit
        if (at < doc.size()) doc[at] = static_cast<char>(doc[at] ^ (1 << pick(8)));
        break;
      case 1:
        doc.insert(doc.begin() + at, static_cast<char>(pick(256)));
        break;
      case 2:
        doc.insert(doc.begin() + at, kPunctuation[pick(kPunctuation.size())]);
        break;
      case 3:
        doc.erase(std::min(at, doc.size()), 1 + pick(4));
        break;
      case 4:
        doc.resize(at);
        break;
      case 5: {  // a piece of the document again, somewhere else
        std::size_t from = pick(doc.size() + 1), length = pick(std::min<std::size_t>(doc.size() - from, 64) + 1);
        doc.insert(at, doc.substr(from, length));
        break;
      }
      case 6:
        if (at < doc.size()) doc[at] = kPunctuation[pick(kPunctuation.size())];
        break;
      case 7:
        doc.insert(at, kFragments[pick(kFragments.size())]);
        break;
      case 8:
        if (at < doc.size()) std::swap(doc[at], doc[pick(doc.size())]);
        break;
      default:  // after the end: a second value, a stray byte, a terminator
        doc += std::array<std::string_view, 6>{" x", "{}", std::string_view("\0", 1), ",", "]", " \n"}[pick(6)];
        break;
    }
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// One byte as the reference gets it. A NUL ends the input for the reference, where it is an error for
// JSON; 0x01 is an error in every place a NUL is. A byte of 0x80 or more is refused outside strings
// and taken as it is inside them; '#' behaves exactly so, and leaves the reference's UTF-8 check
// (and its skipping of a leading byte-order mark) nothing to act on.
char plainByte(char c) {
  if (c == '\0') return '\x01';
  if (static_cast<unsigned char>(c) >= 0x80) return '#';
  return c;
}

// Rewrites `body` so that the reference's answer on it is the validator's intended answer on `body`
// (nesting aside). Every rewrite keeps each byte's role in the grammar: quotes, backslashes, control
// bytes and the structure stay where they are, so string boundaries do not move.
//  - A \u escape naming a surrogate becomes \u0041: the validator accepts lone surrogates.
//  - A run of digits becomes its first digit (0 stays 0, others become 1) and at most one 0: the
//    grammar only asks whether a run is empty, starts with 0 or is longer than one digit, and the
//    short numbers that result are in the reference's range.
//  - plainByte above.
std::string forReference(std::string_view body) {
  std::string out;
  out.reserve(body.size());
  std::size_t i = 0;
  while (i < body.size()) {
    char c = body[i];
    if (c == '\\') {
      out += '\\';
      ++i;
      if (i == body.size()) break;
      if (body[i] == 'u' && body.size() - i > 4 && isHex(body[i + 1]) && isHex(body[i + 2]) && isHex(body[i + 3]) &&
          isHex(body[i + 4])) {
        unsigned v = std::stoul(std::string(body.substr(i + 1, 4)), nullptr, 16);
        out += (v >= 0xd800 && v <= 0xdfff) ? std::string_view("u0041") : body.substr(i, 5);
        i += 5;
      } else {
        // An escaped byte stands alone: a digit here is never part of a number.
        char e = body[i++];
        out += isDigit(e) ? (e == '0' ? '0' : '1') : plainByte(e);
      }
      continue;
    }
    if (isDigit(c)) {
      std::size_t end = i;
      while (end < body.size() && isDigit(body[end])) ++end;
      out += c == '0' ? '0' : '1';
      if (end - i > 1) out += '0';
      i = end;
      continue;
    }
    out += plainByte(c);
    ++i;
  }
  return out;
}

// The deepest nesting of arrays and objects, brackets inside strings not counted. Exact for every
// document that is valid apart from its depth.
int nesting(std::string_view body) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

std::string makeBody(std::uint64_t seed, std::uint64_t index) {
  Rng rng(splitMix(splitMix(seed) ^ index));
  std::string doc = Maker(rng).document();
  if (rng() % 100 < 65) mutate(rng, doc);
  return doc;
}

bool referenceAccepts(std::string_view body) {
  if (!nlohmann::json::accept(forReference(body))) return false;
  return nesting(body) <= kMaxJsonDepth;
}

RunStats runDifferential(std::uint64_t seed, std::uint64_t first, std::uint64_t count, const Candidate& candidate,
                         const DisagreementSink& onDisagreement) {
  RunStats stats;
  for (std::uint64_t index = first; index < first + count; ++index) {
    const std::string body = makeBody(seed, index);
    const bool expected = referenceAccepts(body);
    ++stats.bodies;
    stats.bytes += body.size();
    stats.valid += expected;
    if (candidate(body) != expected) {
      ++stats.disagreements;
      onDisagreement(index, body, expected);
    }
  }
  return stats;
}

}  // namespace kavrel::fuzz
