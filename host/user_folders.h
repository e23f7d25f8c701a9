#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kavrel {

// The environment variable `name` when it is set and not empty.
std::optional<std::string> nonEmptyEnv(Platform& os, std::string_view name);

// An XDG base folder: `variable` when it names an absolute path, else `fallback` under the home
// (nothing without a home).
std::optional<fs::path> xdgBaseFolder(Platform& os, std::string_view variable, std::string_view fallback);

// One of the user's own folders as the desktop finds it: the one user-dirs.dirs (in XDG_CONFIG_HOME,
// else ~/.config) names under `key`, such as XDG_DESKTOP_DIR, else `fallback` under the home.
std::optional<fs::path> xdgUserFolder(Platform& os, std::string_view key, std::string_view fallback);

}  // namespace kavrel
