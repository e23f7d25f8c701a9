/*
 * Finds compiled-in client files by binary search, which needs bundleFiles() sorted by name in
 * byte order.
 */
#include "asset_bundle.h"

#include <algorithm>

namespace kavrel {

std::optional<std::string_view> findBundleFile(std::string_view file) {
  auto files = bundleFiles();
  auto it = std::lower_bound(files.begin(), files.end(), file,
                             [](const BundleFile& f, std::string_view n) { return f.name < n; });
  // lower_bound() stops at the first name not below `file`, which may be a different, later one.
  if (it == files.end() || it->name != file) return std::nullopt;
  return it->bytes;
}

std::optional<std::string_view> readBundleFile(std::string_view name) {
  constexpr std::string_view kFolder = "assets/";
  if (!name.starts_with(kFolder)) return std::nullopt;
  return findBundleFile(name.substr(kFolder.size()));
}

}  // namespace kavrel
