#include "document_version.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace kavrel {
namespace {

std::string tagOf(std::string_view bytes, std::size_t pieceSize) {
  DocumentVersion v;
  for (std::size_t at = 0; at < bytes.size(); at += pieceSize) v.feed(bytes.substr(at, pieceSize));
  return v.tag();
}

// Three 32-byte stripes and a tail of every shorter kind (8, 4 and single bytes).
const std::string kDoc = R"({"farm":"কাভরেল","sheds":[{"id":"SH-1","name":"শেড-১"}],"version":1,"x":[1,2,3]})";

TEST(DocumentVersion, TheTagFollowsTheBytesNotTheirPieces) {
  ASSERT_GT(kDoc.size(), 96u);
  const std::string whole = tagOf(kDoc, kDoc.size());
  EXPECT_TRUE(std::regex_match(whole, std::regex(R"("[0-9a-f]{16}-[0-9a-f]+")"))) << whole;
  for (std::size_t piece : {1, 3, 7, 31, 32, 33, 64}) EXPECT_EQ(whole, tagOf(kDoc, piece)) << piece;
  EXPECT_EQ(DocumentVersion().tag(), tagOf("", 1));
}

TEST(DocumentVersion, EveryChangeGivesAnotherTag) {
  std::set<std::string> tags;
  std::size_t made = 0;
  auto add = [&](const std::string& bytes) {
    tags.insert(tagOf(bytes, 5));
    ++made;
  };
  for (std::size_t length = 0; length <= kDoc.size(); ++length) add(kDoc.substr(0, length));  // every prefix
  for (std::size_t at = 0; at < kDoc.size(); ++at) {
    std::string changed = kDoc;
    changed[at] ^= 1;  // one bit of one byte, in a stripe or in the tail
    add(changed);
  }
  add(kDoc + " ");  // whitespace counts: the document is kept byte for byte
  add(std::string(kDoc.size(), '\0'));
  EXPECT_EQ(made, tags.size());
}

TEST(DocumentVersion, IfMatch) {
  const std::string kCurrent = "\"0123456789abcdef-2a\"";
  struct Case {
    const char* ifMatch;
    bool exists;
    bool holds;
  };
  const Case kCases[] = {
      {"\"0123456789abcdef-2a\"", true, true},
      {"\"0123456789abcdef-2a\"", false, true},  // a never-saved document's own tag
      {"\"0123456789abcdef-2b\"", true, false},
      {"\"1\", \"0123456789abcdef-2a\"", true, true},
      {" \"0123456789abcdef-2a\"\t,\"1\"", true, true},
      {"\"1\",\"2\"", true, false},
      {"W/\"0123456789abcdef-2a\"", true, false},  // weak tags never match a save
      {"0123456789abcdef-2a", true, false},        // unquoted: not the same tag
      {"*", true, true},
      {"*", false, false},
      {"\"1\", *", true, true},
      {"", true, false},
      {",", true, false},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(c.holds, ifMatchHolds(c.ifMatch, kCurrent, c.exists)) << c.ifMatch << " exists=" << c.exists;
}

}  // namespace
}  // namespace kavrel
