/*
 * Builds folder paths from environment variables and the text of user-dirs.dirs, reading them
 * through Platform again on each call. The program's own paths stack up: dataPath extends
 * dataFolder, which extends localRoot. The user's folders go from documentsFolder through
 * xdgUserFolder, which finds the config file with xdgBaseFolder and hands its text to
 * userDirFromUserDirs. Of these functions only dataPath creates a folder.
 */
#include "folders.h"

#include <span>

#include "file_io.h"

namespace kavrel {
namespace {

constexpr unsigned kDataFolderMode = 0700;

// Where the per-user data folder may be found when LOCALAPPDATA is not set: a variable, and the
// folder under it.
struct BaseFallback {
  const char* variable;
  const char* below;
};
constexpr BaseFallback kWindowsFallbacks[] = {{"USERPROFILE", ""}};
constexpr BaseFallback kPosixFallbacks[] = {{"XDG_DATA_HOME", ""}, {"HOME", ".local/share"}};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view skipBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  return s;
}

// The value of one `KEY="..."` line, or nothing when the line is something else.
std::optional<std::string> userDirValue(std::string_view line, std::string_view key, std::string_view home) {
  line = skipBlanks(line);
  if (!line.starts_with(key)) return std::nullopt;
  line = skipBlanks(line.substr(key.size()));
  // Rejects a longer name that merely begins with the key: for key "XDG_DOC", the line
  // "XDG_DOCUMENTS_DIR=..." leaves "UMENTS_DIR=..." here. Comment lines have already failed the
  // key test.
  if (!line.starts_with('=')) return std::nullopt;
  line = skipBlanks(line.substr(1));
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);

  std::string path;
  // With home "/home/u", the value "$HOME/Docs" becomes "/home/u/Docs": the six characters of
  // "$HOME/" go, and the slash is put back after the home.
  if (line.starts_with("$HOME/")) {
    if (home.empty()) return std::nullopt;
    path = home;
    path += '/';
    line.remove_prefix(6);
  } else if (!line.starts_with('/')) {
    return std::nullopt;
  }
  // Stops at the first unescaped quote, or at the end of the line when none closes the value. A
  // backslash that is the line's last character is kept as it is.
  for (std::size_t i = 0; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    path += line[i];
  }
  return path;
}

}  // namespace

fs::path localRoot(Platform& os) {
  fs::path base;
  if (std::optional<std::string> v = nonEmptyEnv(os, "LOCALAPPDATA")) {
    base = pathFromUtf8(*v);
  } else {
    bool windows = os.kind() == Platform::Kind::kWindows;
    for (const BaseFallback& f :
         windows ? std::span<const BaseFallback>(kWindowsFallbacks) : std::span<const BaseFallback>(kPosixFallbacks)) {
      if (std::optional<std::string> folder = nonEmptyEnv(os, f.variable)) {
        // An empty `below` adds only a trailing separator, so the folders joined later still
        // follow directly.
        base = pathFromUtf8(*folder) / pathFromUtf8(f.below);
        break;
      }
    }
  }
  return (base / "Trevano" / "PoultryFarm").lexically_normal();
}

fs::path dataFolder(Platform& os) { return localRoot(os) / "data"; }

fs::path dataPath(Platform& os, std::string_view file) {
  fs::path folder = dataFolder(os);
  os.createFolders(folder, kDataFolderMode).ignoreError();  // a failure meets the read or write that follows
  return folder / pathFromUtf8(file);
}

std::optional<std::string> nonEmptyEnv(Platform& os, std::string_view name) {
  auto value = os.env(name);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

std::optional<fs::path> xdgBaseFolder(Platform& os, std::string_view variable, std::string_view fallback) {
  if (auto value = nonEmptyEnv(os, variable)) {
    fs::path p = pathFromUtf8(*value);
    if (p.is_absolute()) return p;
  }
  auto home = nonEmptyEnv(os, "HOME");
  if (!home) return std::nullopt;
  return pathFromUtf8(*home) / pathFromUtf8(fallback);
}

std::optional<fs::path> xdgUserFolder(Platform& os, std::string_view key, std::string_view fallback) {
  // A missing home is not yet a failure: with an absolute XDG_CONFIG_HOME, the file can still name
  // a folder such as "/srv/docs".
  auto home = nonEmptyEnv(os, "HOME");
  if (auto config = xdgBaseFolder(os, "XDG_CONFIG_HOME", ".config")) {
    std::string userDirs;
    if (readFile(os, *config / "user-dirs.dirs", &userDirs).isOk()) {
      if (auto named = userDirFromUserDirs(userDirs, key, home.value_or(""))) return pathFromUtf8(*named);
    }
  }
  if (!home) return std::nullopt;
  return pathFromUtf8(*home) / pathFromUtf8(fallback);
}

std::optional<std::string> userDirFromUserDirs(std::string_view userDirs, std::string_view key, std::string_view home) {
  std::optional<std::string> found;
  while (!userDirs.empty()) {
    std::size_t end = userDirs.find('\n');
    std::string_view line = userDirs.substr(0, end);
    // A last line without a line feed needs its own case: npos + 1 wraps to 0, which would remove
    // nothing and loop forever.
    userDirs.remove_prefix(end == std::string_view::npos ? userDirs.size() : end + 1);
    // A later line for the key that does not parse leaves the earlier value standing.
    if (auto value = userDirValue(line, key, home)) found = std::move(value);
  }
  return found;
}

std::optional<fs::path> documentsFolder(Platform& os) {
  if (os.kind() == Platform::Kind::kWindows) {
    if (auto known = os.knownDocumentsFolder()) return known;
    auto profile = nonEmptyEnv(os, "USERPROFILE");
    if (!profile) return std::nullopt;
    return pathFromUtf8(*profile) / "Documents";
  }
  return xdgUserFolder(os, "XDG_DOCUMENTS_DIR", "Documents");
}

}  // namespace kavrel
