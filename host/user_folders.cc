/*
 * Finds a user's folders from environment variables, falling back to paths under HOME; the
 * user-folder lookup relies on the base-folder one to locate its configuration.
 */
#include "user_folders.h"

#include "shortcuts.h"

namespace kavrel {

std::optional<std::string> nonEmptyEnv(Platform& os, std::string_view name) {
  auto value = os.env(name);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

std::optional<fs::path> xdgBaseFolder(Platform& os, std::string_view variable, std::string_view fallback) {
  if (auto value = nonEmptyEnv(os, variable)) {
    fs::path p = pathFromUtf8(*value);
    // A relative value is treated like an unset one and falls through to the home.
    if (p.is_absolute()) return p;
  }
  auto home = nonEmptyEnv(os, "HOME");
  if (!home) return std::nullopt;
  return pathFromUtf8(*home) / pathFromUtf8(fallback);
}

std::optional<fs::path> xdgUserFolder(Platform& os, std::string_view key, std::string_view fallback) {
  auto home = nonEmptyEnv(os, "HOME");
  if (auto config = xdgBaseFolder(os, "XDG_CONFIG_HOME", ".config")) {
    std::string userDirs;
    if (os.readFile(*config / "user-dirs.dirs", &userDirs).isOk()) {
      // HOME can be missing here if XDG_CONFIG_HOME is absolute; only the fallback below requires
      // it.
      if (auto named = userDirFromUserDirs(userDirs, key, home.value_or(""))) return pathFromUtf8(*named);
    }
  }
  if (!home) return std::nullopt;
  return pathFromUtf8(*home) / pathFromUtf8(fallback);
}

}  // namespace kavrel
