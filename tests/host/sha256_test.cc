/*
 * Checks the hash, the HMAC, the hex conversions and the secret comparison against known answers.
 * Digests are compared as hex text, so toHex takes part in the hash and HMAC tests too.
 */
#include "sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace kavrel {
namespace {

// substr clips the last piece at the end of the text, and an empty text is finished without any
// feed. `piece` must be above 0, or the loop would not advance.
std::string digestOf(std::string_view bytes, std::size_t piece) {
  Sha256 h;
  for (std::size_t at = 0; at < bytes.size(); at += piece) h.feed(bytes.substr(at, piece));
  return toHex(h.finish());
}

// The published FIPS 180-2 examples, fed whole and in pieces that end on and across the block edges.
TEST(Sha256, PublishedDigestsWhateverThePieces) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case kCases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // A block is 64 bytes, and padding needs one byte plus an 8-byte length, so 55 is the most that
  // still fits in one block. 64 fills a block exactly, 65 runs over by one, and size + 1 feeds the
  // message in one go.
  for (const Case& c : kCases)
    for (std::size_t piece : {std::size_t{1}, std::size_t{55}, std::size_t{64}, std::size_t{65}, c.message.size() + 1})
      EXPECT_EQ(c.digest, digestOf(c.message, piece)) << c.message.size() << " bytes in pieces of " << piece;
}

// RFC 4231's test cases 1, 2, 3 and 6: short keys, and a key longer than a block, which is hashed first.
TEST(Sha256, HmacPublishedVectors) {
  struct Case {
    std::string key;
    std::string message;
    const char* mac;
  };
  const Case kCases[] = {
      {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.mac, toHex(hmacSha256(c.key, c.message))) << c.message;
}

TEST(Sha256, HexBothWaysAndRefusals) {
  std::string bytes;
  ASSERT_TRUE(fromHex("00ff7Fa0", &bytes));
  // The length is given because the first byte is zero, which would otherwise end the text at
  // once.
  EXPECT_EQ(std::string("\x00\xff\x7f\xa0", 4), bytes);
  EXPECT_EQ("00ff7fa0", toHex(bytes));
  // These cover an odd length, a bad second digit, no digit at all, a space inside and a 0x
  // prefix; the last four have an even length, so the characters themselves must be checked.
  for (const char* bad : {"0", "0g", "zz", "00 1", "0x00"}) EXPECT_FALSE(fromHex(bad, &bytes)) << bad;
}

TEST(Sha256, SameSecretComparesWholeTexts) {
  EXPECT_TRUE(sameSecret("abc", "abc"));
  EXPECT_TRUE(sameSecret("", ""));
  // The unequal pairs differ in the last character, in length and in the first character.
  EXPECT_FALSE(sameSecret("abc", "abd"));
  EXPECT_FALSE(sameSecret("abc", "ab"));
  EXPECT_FALSE(sameSecret("xbc", "abc"));
}

}  // namespace
}  // namespace kavrel
