/*
 * The folder rules are run against a FakePlatform whose kind, environment and files are set for
 * each case, so both systems' rules are tested on any machine. localRoot picks where the program
 * and its data live, and documentsFolder picks where the user's documents are. On POSIX the latter
 * depends on the text of user-dirs.dirs, and the parser for that text, userDirFromUserDirs, is
 * also tested alone on plain strings with the home folder passed in.
 */
#include "folders.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "fake_platform.h"

namespace kavrel {
namespace {

// LOCALAPPDATA comes first on both systems, and an empty variable counts as unset. After it
// Windows looks at USERPROFILE alone, while POSIX tries XDG_DATA_HOME and then HOME with
// "/.local/share". With nothing usable the result is the relative kTail. The base is normalised as
// well: "/a/./b/../c/" becomes "/a/c".
TEST(LocalRoot, BaseFolderFallbacks) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    const char* name;
    Platform::Kind kind;
    Env env;
    fs::path root;
  };
  const fs::path kTail = fs::path("Trevano") / "PoultryFarm";
  const Case kCases[] = {
      {"LOCALAPPDATA first",
       Platform::Kind::kWindows,
       {{"LOCALAPPDATA", "C:/L"}, {"USERPROFILE", "C:/U"}},
       "C:/L" / kTail},
      {"LOCALAPPDATA first on POSIX too",
       Platform::Kind::kPosix,
       {{"LOCALAPPDATA", "/l"}, {"HOME", "/h"}},
       "/l" / kTail},
      {"empty LOCALAPPDATA counts as unset",
       Platform::Kind::kWindows,
       {{"LOCALAPPDATA", ""}, {"USERPROFILE", "C:/U"}},
       "C:/U" / kTail},
      {"Windows: USERPROFILE", Platform::Kind::kWindows, {{"USERPROFILE", "C:/U"}, {"HOME", "/h"}}, "C:/U" / kTail},
      {"Windows: nothing set", Platform::Kind::kWindows, {{"HOME", "/h"}, {"XDG_DATA_HOME", "/x"}}, kTail},
      {"POSIX: XDG_DATA_HOME", Platform::Kind::kPosix, {{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/x" / kTail},
      {"POSIX: HOME",
       Platform::Kind::kPosix,
       {{"XDG_DATA_HOME", ""}, {"HOME", "/h"}, {"USERPROFILE", "/u"}},
       "/h/.local/share" / kTail},
      {"POSIX: nothing set", Platform::Kind::kPosix, {{"HOME", ""}}, kTail},
      {"cleaned", Platform::Kind::kPosix, {{"LOCALAPPDATA", "/a/./b/../c/"}}, "/a/c" / kTail},
      {"Bengali folder names", Platform::Kind::kPosix, {{"LOCALAPPDATA", "/ঘর/রহিম"}}, "/ঘর/রহিম" / kTail},
  };
  for (const Case& c : kCases) {
    // Puts the case name into the message of a failure in this pass, including one raised inside a
    // helper.
    SCOPED_TRACE(c.name);
    FakePlatform os;
    os.osKind = c.kind;
    os.envVars = c.env;
    EXPECT_EQ(c.root, localRoot(os));
    EXPECT_TRUE(os.folders.empty()) << "localRoot creates nothing";
  }
}

// Windows' known folder wins over USERPROFILE, whose "Documents" is only the fallback. On POSIX
// the file under XDG_CONFIG_HOME is read in place of the one under ~/.config, even when both
// exist. A missing key gives ~/Documents, but without a home there is no answer rather than a
// relative path.
TEST(DocumentsFolder, WhereTheUserFindsIt) {
  struct Case {
    std::string_view name;
    Platform::Kind kind;
    std::map<std::string, std::string> env;
    std::map<std::string, std::string> files;
    std::optional<fs::path> known;
    std::optional<fs::path> want;
  };
  // The desktop line comes first, so a parser that took the first folder it met would return Desk
  // and fail.
  const std::string kDirs = "XDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/নথি\"\n";
  const Case kCases[] = {
      {"user-dirs.dirs",
       Platform::Kind::kPosix,
       {{"HOME", "/home/u"}},
       {{"/home/u/.config/user-dirs.dirs", kDirs}},
       {},
       "/home/u/নথি"},
      {"XDG_CONFIG_HOME",
       Platform::Kind::kPosix,
       {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}},
       {{"/cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/data/docs\"\n"}, {"/home/u/.config/user-dirs.dirs", kDirs}},
       {},
       "/data/docs"},
      {"no documents key",
       Platform::Kind::kPosix,
       {{"HOME", "/home/u"}},
       {{"/home/u/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n"}},
       {},
       "/home/u/Documents"},
      {"no home", Platform::Kind::kPosix, {}, {}, {}, std::nullopt},
      {"Windows' known folder, moved to OneDrive",
       Platform::Kind::kWindows,
       {{"USERPROFILE", "/Users/রানা"}},
       {},
       "/Users/রানা/OneDrive/নথি",
       "/Users/রানা/OneDrive/নথি"},
      {"Windows without the known folder",
       Platform::Kind::kWindows,
       {{"USERPROFILE", "/Users/রানা"}},
       {},
       {},
       "/Users/রানা/Documents"},
  };
  for (const Case& c : kCases) {
    FakePlatform os;
    os.osKind = c.kind;
    os.envVars = c.env;
    os.knownDocuments = c.known;
    for (const auto& [path, text] : c.files) os.addFile(path, text);
    EXPECT_EQ(c.want, documentsFolder(os)) << c.name;
  }
}

// The key must match whole, so XDG_DESKTOP_DIRS does not count. The value must be quoted and must
// be absolute once $HOME is filled in; a relative or unquoted one is treated as if the line were
// absent. Blanks around the equals sign and a trailing carriage return are tolerated, and escaped
// quotes are unescaped. When a key is repeated, the last line wins.
TEST(UserDirs, FindsTheDesktopFolder) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::optional<std::string_view> folder;
  };
  const Case kCases[] = {
      {"written by xdg-user-dirs",
       "# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/home/u/Desktop"},
      {"localized", "XDG_DESKTOP_DIR=\"$HOME/ডেস্কটপ\"\n", "/home/u/ডেস্কটপ"},
      {"absolute", "XDG_DESKTOP_DIR=\"/data/desk\"", "/data/desk"},
      {"escaped quote, blanks around =", "  XDG_DESKTOP_DIR = \"$HOME/My \\\"Desk\\\"\"\r\n", "/home/u/My \"Desk\""},
      {"last line wins", "XDG_DESKTOP_DIR=\"$HOME/A\"\nXDG_DESKTOP_DIR=\"$HOME/B\"\n", "/home/u/B"},
      {"commented out", "#XDG_DESKTOP_DIR=\"$HOME/A\"\n", std::nullopt},
      {"another key", "XDG_DESKTOP_DIRS=\"$HOME/A\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n", std::nullopt},
      {"relative value", "XDG_DESKTOP_DIR=\"Desktop\"\n", std::nullopt},
      {"unquoted value", "XDG_DESKTOP_DIR=$HOME/Desktop\n", std::nullopt},
      {"empty file", "", std::nullopt},
  };
  for (const Case& c : kCases) {
    auto folder = userDirFromUserDirs(c.text, "XDG_DESKTOP_DIR", "/home/u");
    // The result is turned into a view to match the type in the table. folder is a named variable
    // so that its text outlives the comparison.
    EXPECT_EQ(c.folder, folder ? std::optional<std::string_view>(*folder) : std::nullopt) << c.name;
  }
}

// With an empty home, "$HOME/Desktop" would become "/Desktop", a folder nobody named, so there is
// no result. An absolute value does not use the home and still works.
TEST(UserDirs, HomeRelativeValueNeedsAHome) {
  EXPECT_EQ(std::nullopt, userDirFromUserDirs("XDG_DESKTOP_DIR=\"$HOME/Desktop\"", "XDG_DESKTOP_DIR", ""));
  EXPECT_EQ("/d", userDirFromUserDirs("XDG_DESKTOP_DIR=\"/d\"", "XDG_DESKTOP_DIR", ""));
}

}  // namespace
}  // namespace kavrel
