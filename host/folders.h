#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kavrel {

// Where things are: the program's own folders, and the user's folders as the desktop names them.

// The program's own folder, "Trevano/PoultryFarm" under the per-user data folder (LOCALAPPDATA;
// when that is unset or empty, USERPROFILE on Windows, XDG_DATA_HOME or ~/.local/share elsewhere;
// with none of them, relative to the working folder). Creates nothing.
fs::path localRoot(Platform& os);

// The data folder inside localRoot(). Creates nothing.
fs::path dataFolder(Platform& os);

// The path of `file` in the data folder, which is created first (mode 0700). A failure to create
// it is left to the read or write that follows.
fs::path dataPath(Platform& os, std::string_view file);

// The environment variable `name` when it is set and not empty.
std::optional<std::string> nonEmptyEnv(Platform& os, std::string_view name);

// An XDG base folder: `variable` when it names an absolute path, else `fallback` under the home
// (nothing without a home).
std::optional<fs::path> xdgBaseFolder(Platform& os, std::string_view variable, std::string_view fallback);

// One of the user's own folders as the desktop finds it: the one user-dirs.dirs (in XDG_CONFIG_HOME,
// else ~/.config) names under `key`, such as XDG_DESKTOP_DIR, else `fallback` under the home.
std::optional<fs::path> xdgUserFolder(Platform& os, std::string_view key, std::string_view fallback);

// The folder named by `key` (XDG_DESKTOP_DIR, XDG_DOCUMENTS_DIR, ...) in the text of a user-dirs.dirs
// file, with a leading "$HOME/" replaced by `home`. Read as xdg-user-dirs writes it: one quoted value per
// line, `#` starts a comment, a backslash takes the next character literally, the last line for the key
// wins. Nothing when no line gives a value of the form "$HOME/..." or "/...".
std::optional<std::string> userDirFromUserDirs(std::string_view userDirs, std::string_view key, std::string_view home);

// The Documents folder: the one the system names (Windows), else on Windows "Documents" in the user's
// profile; elsewhere XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents. Nothing without a home.
std::optional<fs::path> documentsFolder(Platform& os);

}  // namespace kavrel
