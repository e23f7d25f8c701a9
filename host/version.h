#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace kavrel {

// A program version: three numbers, compared in order.
struct Version {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned patch = 0;

  auto operator<=>(const Version&) const = default;
};

// "MAJOR.MINOR.PATCH" in plain decimal digits, each part at most 65535 (what a Windows version
// resource holds) and without leading zeros; anything else, surrounding blanks included, is nothing.
std::optional<Version> parseVersion(std::string_view text);

std::string versionText(const Version& v);

// This executable's own version, as the build set it.
std::string_view programVersionText();
Version programVersion();

// The reply header in which the host names its version, so a window can tell that its host changed.
inline constexpr std::string_view kVersionHeader = "X-Kavrel-Version";

}  // namespace kavrel
