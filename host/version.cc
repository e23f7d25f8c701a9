/*
 * Converts versions between text and numbers, strictly enough that versionText gives back exactly
 * the text parseVersion accepted.
 */
#include "version.h"

#include <array>

#include "program_version.h"

namespace kavrel {

std::optional<Version> parseVersion(std::string_view text) {
  std::array<unsigned, 3> parts{};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::size_t end = i + 1 < parts.size() ? text.find('.') : text.size();
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view digits = text.substr(0, end);
    // Five digits at most keep `value` below 100000, so it can't overflow before the range check.
    if (digits.empty() || digits.size() > 5 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    unsigned value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 65535) return std::nullopt;
    parts[i] = value;
    // Steps over the dot too; "1.2." then leaves an empty last part, which is refused.
    text.remove_prefix(end == text.size() ? end : end + 1);
  }
  return Version{parts[0], parts[1], parts[2]};
}

std::string versionText(const Version& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

std::string_view programVersionText() { return kProgramVersionText; }

Version programVersion() {
  // The build refuses a KAVREL_VERSION that does not parse, so this never falls back.
  return parseVersion(kProgramVersionText).value_or(Version{});
}

}  // namespace kavrel
