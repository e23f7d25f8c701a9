/*
 * Checks the JSON validator through both its forms, isValidJson on a whole body and JsonValidator
 * fed in pieces, and requires the same answer from each. A fixed table of bodies with expected
 * answers drives the first two tests, and small builders make bodies at and past the nesting
 * limit. The last test mutates seed documents and takes the expected answer from a plain
 * recursive-descent parser defined here. With JsonValidator the feed calls come first, in text
 * order, and finish then gives the verdict.
 */
#include "json_validator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace kavrel {
namespace {

// n must not be negative: it is converted to an unsigned size for reserve, so -1 would ask for an
// enormous buffer.
std::string repeat(std::string_view part, int n) {
  std::string s;
  s.reserve(part.size() * n);
  for (int i = 0; i < n; ++i) s += part;
  return s;
}

// A depth of 2 gives [[]], so the innermost array is empty and the depth equals the number of
// arrays open at once.
std::string nestedArrays(int depth) { return repeat("[", depth) + repeat("]", depth); }
// A depth of 2 gives {"a":{"a":0}}. The 0 is needed because the innermost key must have a value;
// it adds no level.
std::string nestedObjects(int depth) { return repeat(R"({"a":)", depth) + "0" + repeat("}", depth); }

struct Case {
  std::string body;
  bool valid;
};

// The table is built on the first call and shared by the tests that loop over it, hence the const
// reference.
const std::vector<Case>& bodyCases() {
  using namespace std::string_literals;
  // Bodies holding a NUL need the s suffix. Without it the string would be built from a char
  // pointer and end at the NUL, turning "{}\0" into the valid body {}.
  static const std::vector<Case> kCases = {
      // every kind of value, alone and with each surrounding space byte
      {"{}", true},
      {"[]", true},
      {"null", true},
      {"true", true},
      {"false", true},
      {"0", true},
      {R"("")", true},
      {" {} ", true},
      {"\t[]\t", true},
      {"\r\n0\r\n", true},
      {"\n\"x\"\n", true},
      {R"({"a":[1,{"b":null}],"c":"d"})", true},
      {" { \"a\" : [ 1 , 2 ] , \"b\" : { } } ", true},
      {R"({"a":1,"a":2})", true},  // duplicate keys are allowed
      // nothing, or more than one value
      {"", false},
      {" \t\r\n", false},
      {"{} x", false},
      {"{}{}", false},
      {"1 2", false},
      {"{}\0"s, false},
      {"\0{}"s, false},
      {"\f{}", false},  // form feed is not JSON whitespace
      {"\v{}", false},
      {"\xef\xbb\xbf{}", false},  // a byte-order mark is not whitespace
      // structure
      {"[1,]", false},
      {"[,1]", false},
      {"[1 2]", false},
      {"{\"a\":1,}", false},
      {"{\"a\"}", false},
      {"{\"a\":}", false},
      {"{a:1}", false},
      {"{1:1}", false},
      {"[", false},
      {"]", false},
      {"[}", false},
      {"{]", false},
      {"[[]", false},
      {"[]]", false},
      {"{\"a\":1", false},
      // literals
      {"tru", false},
      {"True", false},
      {"nul", false},
      {"nulll", false},
      {"falsey", false},
      // numbers
      {"-0", true},
      {"1.5e10", true},
      {"-1.5E-10", true},
      {"1e+2", true},
      {"1e400", true},  // no range limit
      {"123456789012345678901234567890", true},
      {"01", false},
      {"-01", false},
      {"00", false},
      {"+1", false},
      {"-", false},
      {".5", false},
      {"1.", false},
      {"1.e5", false},
      {"1e", false},
      {"1e+", false},
      {"0x10", false},
      {"NaN", false},
      {"Infinity", false},
      {"-Infinity", false},
      // strings
      {R"("\ud800")", true},  // a lone surrogate escape is not checked
      {"\"\xff\"", true},     // nor is UTF-8
      {"\"\xc3\xa9\"", true},
      {R"("\u00e9")", true},
      {R"("\"\\\/\b\f\n\r\t")", true},
      {R"("\a")", false},
      {R"("\x41")", false},
      {R"("\u12")", false},
      {R"("\u12g4")", false},
      {"\"\\", false},
      {"\"abc", false},
      {"\"a\tb\"", false},  // control characters must be escaped
      {"\"a\nb\"", false},
      {"\"a\0b\""s, false},
      {"\"a\x1f\"", false},
      {"\"\x7f\"", true},
      {"'a'", false},
      // long strings cross the eight-byte fast path at every offset
      {"\"" + repeat("abcdefg", 9) + "\"", true},
      {"\"" + repeat("abcdefg", 9) + "\\n" + repeat("x", 13) + "\"", true},
      {"\"" + repeat("abcdefg", 9) + "\n" + repeat("x", 13) + "\"", false},
      {"\"" + repeat("abcdefg", 9), false},
      {"[\"" + repeat("\xe0\xa6\x95", 40) + "\"]", true},
      // everything at once, for the pieces below to cut anywhere
      {" {\"k\\u00E9y\" :\r\n[-0.5e+10, 0, 12E-3, true,false ,null,\"\\\"\\\\\\/\\b\\uD83D\\ude00\"],\"\":{}}\t", true},
      {"[-0.5e+10, 12E-3, true, nul]", false},
      {"[\"\\u00E9\", \"\\u00G9\"]", false},
  };
  return kCases;
}

// What a validator answers when `text` is fed in pieces that end at `cuts` (ascending offsets).
bool validInPieces(std::string_view text, const std::vector<std::size_t>& cuts) {
  // Offsets must ascend and stay within the text, since cut - from is unsigned and would wrap.
  // Equal offsets are fine and feed an empty piece. The results of feed are ignored because finish
  // must report an earlier failure too.
  JsonValidator v;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    v.feed(text.substr(from, cut - from));
    from = cut;
  }
  // The rest after the last cut, which is empty when that cut is the end of the text.
  v.feed(text.substr(from));
  return v.finish();
}

TEST(JsonValidator, Bodies) {
  for (const Case& c : bodyCases()) EXPECT_EQ(c.valid, isValidJson(c.body)) << '"' << c.body << '"';
}

// A piece may end anywhere: inside an escape, a \u sequence, a number, a literal or a run of spaces.
TEST(JsonValidator, PiecesCutAnywhereGiveTheAnswerOfTheWholeText) {
  for (const Case& c : bodyCases()) {
    // Both ends are included, so an empty first piece and an empty last piece are tried as well.
    for (std::size_t at = 0; at <= c.body.size(); ++at)
      ASSERT_EQ(c.valid, validInPieces(c.body, {at})) << '"' << c.body << "\" cut at " << at;
    std::vector<std::size_t> everyByte(c.body.size());
    // For {} the cuts are 0 and 1, giving an empty piece, then { and then } from the final feed.
    for (std::size_t i = 0; i < everyByte.size(); ++i) everyByte[i] = i;
    EXPECT_EQ(c.valid, validInPieces(c.body, everyByte)) << '"' << c.body << "\" one byte at a time";
  }
  std::string deep = nestedObjects(kMaxJsonDepth);
  EXPECT_TRUE(validInPieces(deep, {1, deep.size() / 2, deep.size() - 1}));
  // The cut falls right after the last permitted bracket, so the one too many opens the second
  // piece. This fails only if the depth is carried over from one feed to the next.
  EXPECT_FALSE(validInPieces(nestedArrays(kMaxJsonDepth + 1), {kMaxJsonDepth}));
}

TEST(JsonValidator, AFailureIsFinal) {
  JsonValidator v;
  EXPECT_TRUE(v.feed("[1,"));
  EXPECT_FALSE(v.feed("]"));
  EXPECT_TRUE(v.failed());
  // Had the bad bracket merely been skipped, these bytes would complete the valid text [1,2], so a
  // validator that forgot its failure would be caught here.
  EXPECT_FALSE(v.feed("2]"));
  EXPECT_FALSE(v.finish());
}

TEST(JsonValidator, NestingIsLimitedToTenThousandLevels) {
  EXPECT_TRUE(isValidJson(nestedArrays(kMaxJsonDepth)));
  EXPECT_FALSE(isValidJson(nestedArrays(kMaxJsonDepth + 1)));
  EXPECT_TRUE(isValidJson(nestedObjects(kMaxJsonDepth)));
  EXPECT_FALSE(isValidJson(nestedObjects(kMaxJsonDepth + 1)));
  // Depth counts open containers, not containers seen: siblings do not add up.
  EXPECT_TRUE(isValidJson("[" + repeat(nestedArrays(kMaxJsonDepth - 1) + ",", 3) + "0]"));
  // A huge unclosed nesting is refused without exhausting any stack.
  EXPECT_FALSE(isValidJson(std::string(1'000'000, '[')));
  EXPECT_FALSE(isValidJson(repeat(R"({"a":)", 1'000'000)));
}

// An independent, deliberately plain recursive-descent reading of the same grammar, used only to
// cross-check the validator on mutated inputs (kept shallow, so recursion is safe here).
class ReferenceParser {
 public:
  // Only a view is kept, so the text must outlive the parser. The position is never reset, so each
  // parser object serves for one call of valid().
  explicit ReferenceParser(std::string_view s) : s_(s) {}
  bool valid() {
    space();
    if (!value(0)) return false;
    space();
    // Anything left over after the first value is refused here, such as the x in "{} x" or the
    // second 1 of "1 1".
    return i_ == s_.size();
  }

 private:
  bool more() const { return i_ < s_.size(); }
  // The end of the text and a real NUL byte look alike to callers. That does no harm, as no branch
  // of the grammar accepts a NUL.
  char peek() const { return more() ? s_[i_] : '\0'; }
  void space() {
    while (more() && std::string_view(" \t\r\n").find(s_[i_]) != std::string_view::npos) ++i_;
  }
  bool literal(std::string_view w) {
    // Near the end substr returns fewer bytes, so a cut-off word like "nul" compares unequal
    // instead of reading past the text.
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }
  bool digits() {
    std::size_t start = i_;
    while (more() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
    return i_ > start;
  }
  bool number() {
    if (peek() == '-') ++i_;
    // A leading zero is taken alone. In "01" the 1 stays unread and the caller refuses it, as
    // neither a separator nor the end.
    if (peek() == '0') {
      ++i_;
    } else if (!digits()) {
      return false;
    }
    if (peek() == '.') {
      ++i_;
      if (!digits()) return false;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++i_;
      if (peek() == '+' || peek() == '-') ++i_;
      if (!digits()) return false;
    }
    return true;
  }
  bool string() {
    ++i_;  // the opening quote
    while (more()) {
      // The unsigned type matters: where char is signed, a byte such as 0xff would be negative and
      // be refused as a control character below.
      unsigned char c = static_cast<unsigned char>(s_[i_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c == '\\') {
        if (!more()) return false;
        char e = s_[i_++];
        // Four hex digits are required but their value is not looked at, so lone surrogates pass,
        // as they do in the table above.
        if (e == 'u') {
          for (int k = 0; k < 4; ++k)
            if (!more() || !std::isxdigit(static_cast<unsigned char>(s_[i_++]))) return false;
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
          return false;
        }
      }
    }
    return false;
  }
  // depth is the number of containers already open around this value, 0 at the top. Bytes that
  // start nothing else go to number(), which refuses them unless they begin a number.
  bool value(int depth) {
    switch (peek()) {
      case '{':
        return container(depth, '}', true);
      case '[':
        return container(depth, ']', false);
      case '"':
        return string();
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        return number();
    }
  }
  bool container(int depth, char close, bool object) {
    // With the limit's worth of containers already open, one more is refused, so exactly
    // kMaxJsonDepth levels pass.
    if (depth == kMaxJsonDepth) return false;
    ++i_;
    space();
    // Closing at once is allowed only here, before the first member. After a comma the loop
    // demands another member, so [] passes and [1,] does not.
    if (peek() == close) return ++i_, true;
    while (true) {
      if (object) {
        if (peek() != '"' || !string()) return false;
        space();
        if (peek() != ':') return false;
        ++i_;
        space();
      }
      if (!value(depth + 1)) return false;
      space();
      if (peek() == close) return ++i_, true;
      if (peek() != ',') return false;
      ++i_;
      space();
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

TEST(JsonValidator, AgreesWithAReferenceParserOnMutatedDocuments) {
  const std::string kSeeds[] = {
      R"({"version":1,"settings":{"farmName":"কাভরেল","lowFeed":50},"sheds":[{"id":"SH1","capacity":1200}]})",
      R"([1,-2.5,3e7,0,-0.0e-1,"a\"b\\c\u00e9",true,false,null,[],{}])",
      " {\"a\" : [ {\"b\":\"\\n\"} , 12.5E+3 ] }\r\n",
      R"({"sales":[{"qty":10,"rate":8.5,"note":"ডিম বিক্রি"},{"qty":0}],"x":[[[[]]]]})",
  };
  // The last two bytes are one that is not valid UTF-8, accepted inside strings, and a control
  // character, refused everywhere.
  const std::string kAlphabet = "{}[]:,\"\\ \t\r\n0123456789-+.eEtrufalsn/ux\xff\x01";
  // The fixed seed makes each run produce the same documents, so a failure can be repeated.
  std::mt19937 rng(20240917);
  int checked = 0, valid = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string doc = kSeeds[rng() % std::size(kSeeds)];
    int mutations = 1 + rng() % 4;
    for (int m = 0; m < mutations && !doc.empty(); ++m) {
      // The offset may equal the size: an insertion then appends and a cut changes nothing, while
      // deleting and replacing need the bounds checks below.
      std::size_t at = rng() % (doc.size() + 1);
      switch (rng() % 4) {
        case 0:  // insert a byte
          doc.insert(doc.begin() + at, kAlphabet[rng() % kAlphabet.size()]);
          break;
        case 1:  // delete a byte
          if (at < doc.size()) doc.erase(at, 1);
          break;
        case 2:  // replace a byte
          if (at < doc.size()) doc[at] = kAlphabet[rng() % kAlphabet.size()];
          break;
        case 3:  // cut the document short
          doc.resize(at);
          break;
      }
    }
    bool expected = ReferenceParser(doc).valid();
    ASSERT_EQ(expected, isValidJson(doc)) << '"' << doc << '"';
    std::vector<std::size_t> cuts = {rng() % (doc.size() + 1), rng() % (doc.size() + 1)};
    // validInPieces needs ascending offsets, and the two drawn may come in either order or be
    // equal.
    std::sort(cuts.begin(), cuts.end());
    ASSERT_EQ(expected, validInPieces(doc, cuts)) << '"' << doc << "\" cut at " << cuts[0] << ", " << cuts[1];
    ++checked;
    valid += expected;
  }
  // The mutations must reach both answers, or the comparison proves little.
  EXPECT_GT(valid, checked / 50);
  // After 20000 rounds a fiftieth is 400, so the number of valid documents must lie from 401 to
  // 19599.
  EXPECT_LT(valid, checked - checked / 50);
}

}  // namespace
}  // namespace kavrel
