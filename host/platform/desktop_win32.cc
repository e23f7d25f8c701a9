#include <windows.h>

#include <climits>

#include "desktop.h"

namespace kavrel {

bool sameTextIgnoringCase(const fs::path& a, const fs::path& b) {
  const std::wstring& x = a.native();
  const std::wstring& y = b.native();
  if (x.size() > INT_MAX || y.size() > INT_MAX) return false;
  // The ordinal comparison that the file system itself uses for names, with its case table.
  return ::CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(), static_cast<int>(y.size()), TRUE) ==
         CSTR_EQUAL;
}

}  // namespace kavrel
