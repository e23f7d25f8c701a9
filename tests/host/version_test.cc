/*
 * Checks that version text is parsed strictly, compared by number and written back unchanged. The
 * build's own version text must pass the same parser.
 */
#include "version.h"

#include <gtest/gtest.h>

#include <optional>

namespace kavrel {
namespace {

TEST(Version, ParsesOnlyThreePlainNumbers) {
  struct Case {
    const char* text;
    std::optional<Version> want;
  };
  // Each part goes up to 65535, so 65536 is refused, and so is a number too large for 32 bits.
  // Leading zeros are refused while a plain 0 is fine, which leaves one spelling for each version.
  const Case cases[] = {
      {"1.0.0", Version{1, 0, 0}},
      {"0.0.0", Version{0, 0, 0}},
      {"12.345.6789", Version{12, 345, 6789}},
      {"65535.65535.65535", Version{65535, 65535, 65535}},
      {"65536.0.0", std::nullopt},  // beyond what a Windows version resource holds
      {"99999999999.0.0", std::nullopt},
      {"1.0", std::nullopt},
      {"1.0.0.0", std::nullopt},
      {"1.0.", std::nullopt},
      {".1.0", std::nullopt},
      {"1..0", std::nullopt},
      {"", std::nullopt},
      {"01.0.0", std::nullopt},
      {"1.00.0", std::nullopt},
      {"v1.0.0", std::nullopt},
      {"1.0.0-beta", std::nullopt},
      {" 1.0.0", std::nullopt},
      {"1.0.0\n", std::nullopt},
      {"+1.0.0", std::nullopt},
      {"-1.0.0", std::nullopt},
      {"1.\xD9\xA1.0", std::nullopt},  // a digit of another script
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, parseVersion(c.text)) << c.text;
}

TEST(Version, ComparesPartByPartAsNumbers) {
  struct Case {
    const char* older;
    const char* newer;
  };
  // As text, "1.0.10" would sort before "1.0.9". The pair with 65535 shows that an earlier part
  // decides however large the later ones are.
  const Case cases[] = {
      {"1.0.0", "1.0.1"}, {"1.0.9", "1.0.10"}, {"1.9.9", "1.10.0"}, {"1.65535.65535", "2.0.0"}, {"0.0.0", "0.0.1"},
  };
  for (const Case& c : cases) {
    // value() throws if the text does not parse, so two empty results can't pass as a comparison.
    Version older = parseVersion(c.older).value(), newer = parseVersion(c.newer).value();
    EXPECT_LT(older, newer) << c.older << " < " << c.newer;
    EXPECT_GT(newer, older) << c.newer << " > " << c.older;
    EXPECT_EQ(c.newer, versionText(newer));
  }
  EXPECT_EQ(parseVersion("3.2.1"), parseVersion("3.2.1"));
}

TEST(Version, TheProgramsOwnVersionIsTheBuilds) {
  std::optional<Version> own = parseVersion(programVersionText());
  // Stops here on a failed parse, since the next checks dereference the result.
  ASSERT_TRUE(own) << programVersionText();
  EXPECT_EQ(programVersionText(), versionText(*own));
  EXPECT_EQ(*own, programVersion());
}

}  // namespace
}  // namespace kavrel
