#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace kavrel {

// One file of the client bundle compiled into the executable. `name` is the file's name within the
// bundle's "assets" folder ("app.html"), case-sensitive.
struct BundleFile {
  std::string_view name;
  std::string_view bytes;
};

// Every bundled file, sorted by name. Generated at build time by tools/embed-assets.mjs.
std::span<const BundleFile> bundleFiles();

// The bytes of the bundle file `name` given as "assets/<file>", or nothing when there is no such file.
std::optional<std::string_view> readBundleFile(std::string_view name);

// The bytes of `file` (no folder), or nothing.
std::optional<std::string_view> findBundleFile(std::string_view file);

}  // namespace kavrel
