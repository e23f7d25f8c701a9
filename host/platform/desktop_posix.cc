/*
 * Compares paths byte by byte, folding only A to Z; different lengths or differing non-ASCII bytes
 * never match.
 */
#include <algorithm>

#include "desktop.h"

namespace kavrel {

bool sameTextIgnoringCase(const fs::path& a, const fs::path& b) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  return std::ranges::equal(a.native(), b.native(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace kavrel
