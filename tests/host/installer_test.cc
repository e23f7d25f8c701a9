/*
 * installSelf is run against a FakePlatform that keeps files, modes, shortcuts and registry values
 * in memory, and the tests then compare that state with what an installation should leave behind.
 * LinuxUser and WindowsUser set up a user who has just downloaded the program; a test changes that
 * setup, or tells chosen operations to fail, before it calls installSelf. The order that matters
 * is program copy first, then icons, shortcuts and uninstall entry: a failed copy must leave none
 * of these, while a failure in them must not undo the copy. The last tests use systemPlatform, and
 * one of them installs into a temporary folder on disk.
 */
#include "installer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "asset_bundle.h"
#include "atomic_write.h"
#include "fake_platform.h"
#include "real_disk.h"
#include "shortcuts.h"
#include "uninstall_entry.h"
#include "version.h"

namespace kavrel {
namespace {

// The array ends in a NUL that is not part of the file, so the size sums below use sizeof kBuild -
// 1, which is 12.
constexpr char kBuild[] = "MZ new build";

// A Linux user who downloaded the program into ~/Downloads; the desktop has a Desktop folder.
struct LinuxUser {
  // The home folder is a parameter so that a test can try names with blanks, quotes or Bengali
  // letters. Only HOME is set, so the paths below follow from the HOME fallbacks; a test that sets
  // XDG_DATA_HOME or LOCALAPPDATA moves the install folder away from root().
  explicit LinuxUser(const std::string& homeFolder = "/home/rana") : home(homeFolder) {
    os.osKind = Platform::Kind::kPosix;
    os.setEnv("HOME", home);
    os.addFolder(home + "/Desktop");
    os.exePath = home + "/Downloads/KavrelPoultryFarm";
    os.addFile(os.exePath, kBuild, 0755);
  }
  fs::path root() const { return home + "/.local/share/Trevano/PoultryFarm"; }
  fs::path installed() const { return root() / "KavrelPoultryFarm"; }
  fs::path desktopEntry() const { return home + "/Desktop/Kavrel Poultry Farm.desktop"; }
  fs::path menuEntry() const { return home + "/.local/share/applications/Kavrel Poultry Farm.desktop"; }

  std::string home;
  FakePlatform os;
};

// A Windows user whose folder name holds a single quote (paths in the fake use '/').
struct WindowsUser {
  // The three places a Windows install writes to come from different sources: LOCALAPPDATA for the
  // program, APPDATA for the Start menu and the known folder for the Desktop. The Desktop lies
  // under OneDrive, so code that guessed it from the user's folder would miss it.
  WindowsUser() {
    os.osKind = Platform::Kind::kWindows;
    os.setEnv("LOCALAPPDATA", "/Users/O'Brien/AppData/Local");
    os.setEnv("APPDATA", "/Users/O'Brien/AppData/Roaming");
    os.knownDesktop = "/Users/O'Brien/OneDrive/Desktop";
    os.addFolder(*os.knownDesktop);
    os.exePath = "/Users/O'Brien/Downloads/KavrelPoultryFarm.exe";
    os.addFile(os.exePath, kBuild);
    os.systemPrograms = "/Windows/System32";
  }
  fs::path root() const { return "/Users/O'Brien/AppData/Local/Trevano/PoultryFarm"; }
  fs::path installed() const { return root() / "KavrelPoultryFarm.exe"; }
  fs::path desktopLink() const { return "/Users/O'Brien/OneDrive/Desktop/Kavrel Poultry Farm.lnk"; }
  fs::path menuLink() const {
    return "/Users/O'Brien/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Trevano/Kavrel Poultry Farm.lnk";
  }
  // The uninstall entry's values, or none when there is no entry.
  std::optional<std::map<std::string, RegistryValue::Data>> entry() const {
    // A lookup with find keeps "no entry" apart from an entry without values, and does not create
    // one as indexing would.
    auto it = os.registry.find(std::string(kUninstallKey));
    if (it == os.registry.end()) return std::nullopt;
    return it->second;
  }

  FakePlatform os;
};

// EXPECT is used because ASSERT works only in functions that return void. A missing file therefore
// fails the test but lets it run on with an empty string.
std::string bundle(std::string_view name) {
  auto bytes = readBundleFile(name);
  EXPECT_TRUE(bytes) << name;
  return bytes ? std::string(*bytes) : "";
}

// The paths come back in the order of os.files. The desktop entry test compares whole lists, so
// its expected paths have to be written in that order.
std::vector<fs::path> pathsEndingIn(const FakePlatform& os, std::string_view suffix) {
  std::vector<fs::path> found;
  for (const auto& [path, bytes] : os.files)
    if (path.string().ends_with(suffix)) found.push_back(path);
  return found;
}

// The program recognises its installed copy by path, whatever the case and even with "." or
// doubled slashes in it. No file is placed at these paths in the fake, so the answer has to come
// from comparing names and not from looking at files.
TEST(InstallSelf, InstalledCopyTouchesNothing) {
  struct Case {
    std::string_view name;
    std::string running;
  };
  // This user only supplies the path for the first row; each pass below makes its own.
  LinuxUser user;
  const Case kCases[] = {
      {"same path", user.installed().string()},
      {"other case", "/HOME/Rana/.Local/SHARE/trevano/poultryfarm/KAVRELPOULTRYFARM"},
      {"not clean", "/home/rana/.local/share/Trevano/./PoultryFarm//KavrelPoultryFarm"},
  };
  for (const Case& c : kCases) {
    LinuxUser u;
    u.os.exePath = c.running;
    auto filesBefore = u.os.files;
    InstallResult r = installSelf(u.os);
    EXPECT_TRUE(r.status.isOk()) << c.name << ": " << r.status.message();
    // The path returned is the regular one, not the spelling the program was started with.
    EXPECT_EQ(u.installed(), r.installPath) << c.name;
    EXPECT_TRUE(r.runningIsInstalled) << c.name;  // "not clean" too: main must not hand over to itself
    EXPECT_EQ(filesBefore, u.os.files) << c.name;
    EXPECT_TRUE(u.os.started.empty()) << c.name;
  }
}

TEST(InstallSelf, FreshInstallOnLinuxCopiesAndPlacesIconsAndEntries) {
  // The second and third homes hold blanks, Bengali letters, quotes and a dollar sign, which need
  // quoting in an Exec line but must reach the file operations unchanged.
  for (std::string home : {"/home/rana", "/home/রানা হক", "/home/o'brien \"$x\""}) {
    LinuxUser u(home);
    InstallResult r = installSelf(u.os);
    ASSERT_TRUE(r.status.isOk()) << home << ": " << r.status.message();
    EXPECT_EQ(u.installed(), r.installPath);
    EXPECT_FALSE(r.runningIsInstalled);
    EXPECT_EQ(kBuild, u.os.file(u.installed())) << home;
    // The copy has to be executable, or the desktop entries would point to a program that cannot
    // start.
    EXPECT_EQ(0755u, u.os.modes[u.installed()]) << home;
    EXPECT_EQ(0755u, u.os.modes[u.root()]) << home;
    EXPECT_TRUE(pathsEndingIn(u.os, ".new").empty()) << home;
    EXPECT_EQ(bundle("assets/poultry-app.ico"), u.os.file(u.root() / "poultry-app.ico")) << home;
    EXPECT_EQ(bundle("assets/brand-icon-512.png"), u.os.file(u.root() / "poultry-app.png")) << home;

    // The expected text comes from desktopEntryText itself. This test therefore checks which paths
    // are passed in and where the text is put, not the format of the entry.
    std::string entry =
        desktopEntryText(u.installed().string(), u.root().string(), (u.root() / "poultry-app.png").string());
    for (const fs::path& p : {u.desktopEntry(), u.menuEntry()}) {
      EXPECT_EQ(entry, u.os.file(p)) << p;
      EXPECT_EQ(0755u, u.os.modes[p]) << p;
    }
    EXPECT_TRUE(pathsEndingIn(u.os, ".tmp").empty()) << home;
    EXPECT_TRUE(u.os.started.empty()) << home;  // nothing runs a shell here
    // shortcutFiles has to name the same two files that installSelf wrote, the Desktop one first.
    // If the two disagreed, code relying on that list would miss a shortcut.
    EXPECT_EQ((std::vector<fs::path>{u.desktopEntry(), u.menuEntry()}), shortcutFiles(u.os)) << home;
    EXPECT_TRUE(u.os.registry.empty()) << home;
  }
}

TEST(InstallSelf, FreshInstallOnWindowsSavesShellLinksAndTheUninstallEntry) {
  WindowsUser u;
  // A fixed clock makes the install date predictable. The one-digit month and day also show that
  // the date is padded: 2026, 3, 7 becomes "20260307".
  u.os.clock = {2026, 3, 7, 18, 5};
  InstallResult r = installSelf(u.os);
  ASSERT_TRUE(r.status.isOk()) << r.status.message();
  EXPECT_EQ(u.installed(), r.installPath);
  EXPECT_EQ(kBuild, u.os.file(u.installed()));
  EXPECT_TRUE(pathsEndingIn(u.os, ".new").empty());
  EXPECT_TRUE(pathsEndingIn(u.os, ".tmp").empty());
  fs::path icon = u.root() / "poultry-app.ico";
  EXPECT_EQ(bundle("assets/poultry-app.ico"), u.os.file(icon));
  // The PNG icon is for desktop entries, so a Windows install writes the ICO alone.
  EXPECT_FALSE(u.os.file(u.root() / "poultry-app.png"));
  EXPECT_TRUE(pathsEndingIn(u.os, ".desktop").empty());

  EXPECT_TRUE(u.os.started.empty()) << "no helper program runs, nothing is waited for";
  std::map<fs::path, ShellLink> want;
  for (const fs::path& link : {u.desktopLink(), u.menuLink()}) want[link] = {link, u.installed(), u.root(), icon};
  // The counts are compared first because the indexing below would add an empty link for a missing
  // path. With equal counts, a link at a wrong path shows up as a mismatch under the wanted one.
  ASSERT_EQ(want.size(), u.os.shellLinks.size());
  for (const auto& [path, link] : want) {
    const ShellLink& got = u.os.shellLinks[path];
    EXPECT_EQ(std::tie(link.file, link.target, link.workingFolder, link.icon),
              std::tie(got.file, got.target, got.workingFolder, got.icon))
        << path;
  }
  EXPECT_EQ((std::vector<fs::path>{u.desktopLink(), u.menuLink()}), shortcutFiles(u.os));

  auto entry = u.entry();
  ASSERT_TRUE(entry);
  // The size is the program plus the icon in KiB, rounded up by adding 1023 before the division. A
  // total of 1024 bytes gives 2047 / 1024 = 1, and 1025 bytes give 2048 / 1024 = 2.
  std::uint32_t kb =
      static_cast<std::uint32_t>((sizeof kBuild - 1 + bundle("assets/poultry-app.ico").size() + 1023) / 1024);
  std::map<std::string, RegistryValue::Data> expected;
  // The expected values come from the same function the installer is meant to use, so this checks
  // its inputs and that nothing is lost or added on the way to the registry. The date is then
  // checked against a literal.
  for (const RegistryValue& v : uninstallEntryValues(u.installed(), programVersionText(), u.os.clock, kb))
    expected[v.name] = v.data;
  EXPECT_EQ(expected, *entry);
  EXPECT_EQ(RegistryValue::Data(std::string("20260307")), entry->at("InstallDate"));
}

// The Desktop and the Start menu each get their shortcut where the system names them; a folder that
// cannot be had costs that shortcut only.
TEST(InstallSelf, ShellLinksGoWhereTheSystemNamesTheFolders) {
  struct Case {
    std::string_view name;
    // Runs on a complete WindowsUser just before the installation, so a row states only what
    // differs from the normal setup.
    std::function<void(WindowsUser&)> arrange;
    bool desktop, menu;
  };
  // A relative APPDATA is treated like an unset one, since the shortcut would otherwise land below
  // whatever folder is current. A missing Desktop folder is not created; the Start menu folder is,
  // so there it is the creation that can fail.
  const Case kCases[] = {
      {"both", [](WindowsUser&) {}, true, true},
      {"no Desktop known", [](WindowsUser& u) { u.os.knownDesktop.reset(); }, false, true},
      {"Desktop folder missing", [](WindowsUser& u) { u.os.knownDesktop = "/Users/O'Brien/Gone/Desktop"; }, false,
       true},
      {"APPDATA unset", [](WindowsUser& u) { u.os.envVars.erase("APPDATA"); }, true, false},
      {"APPDATA relative", [](WindowsUser& u) { u.os.setEnv("APPDATA", "AppData/Roaming"); }, true, false},
      {"Start menu folder not creatable",
       [](WindowsUser& u) {
         u.os.failOn(Op::createFolders, "/Users/O'Brien/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Trevano");
       },
       true, false},
      {"Desktop shortcut refused", [](WindowsUser& u) { u.os.failOn(Op::createShellLink, u.desktopLink()); }, false,
       true},
  };
  for (const Case& c : kCases) {
    WindowsUser u;
    c.arrange(u);
    ASSERT_TRUE(installSelf(u.os).status.isOk()) << c.name;
    EXPECT_EQ(c.desktop, u.os.shellLinks.contains(u.desktopLink())) << c.name;
    EXPECT_EQ(c.menu, u.os.shellLinks.contains(u.menuLink())) << c.name;
    // Each bool counts as 0 or 1, so a row with one shortcut expects exactly 1. This catches a
    // link saved somewhere other than the two known places.
    EXPECT_EQ(size_t{c.desktop} + c.menu, u.os.shellLinks.size()) << c.name;
    // The uninstall entry does not depend on the shortcuts and is written in every row.
    EXPECT_TRUE(u.entry()) << c.name;
  }
}

// An update is an install over the old copy: the shortcuts are saved again over the old ones and the
// entry names the new version and date.
TEST(InstallSelf, AnUpdateOnWindowsRewritesTheShortcutsAndTheEntry) {
  WindowsUser u;
  u.os.addFile(u.installed(), "MZ old build");
  u.os.addFile(u.root() / "data" / "state.json", R"({"version":1})");
  // The old shortcut stands as an ordinary file at the path the new link will take, so the save
  // has to cope with a name already in use.
  u.os.addFile(u.desktopLink(), "old shortcut");
  // An entry from an earlier installation, with both values different from the new ones, so that a
  // value left unwritten is noticed.
  u.os.registry[std::string(kUninstallKey)] = {{"DisplayVersion", std::string("0.9.0")},
                                               {"InstallDate", std::string("20250101")}};
  u.os.clock = {2026, 12, 31, 23, 59};
  ASSERT_TRUE(installSelf(u.os).status.isOk());
  EXPECT_EQ(kBuild, u.os.file(u.installed()));
  EXPECT_EQ(R"({"version":1})", u.os.file(u.root() / "data" / "state.json"));
  EXPECT_EQ(u.installed(), u.os.shellLinks.at(u.desktopLink()).target);
  // The new shortcut takes the old one's place; no second one appears in a Desktop folder.
  EXPECT_EQ(1u, pathsEndingIn(u.os, "Desktop/Kavrel Poultry Farm.lnk").size());
  EXPECT_EQ(RegistryValue::Data(std::string(programVersionText())), u.entry()->at("DisplayVersion"));
  EXPECT_EQ(RegistryValue::Data(std::string("20261231")), u.entry()->at("InstallDate"));
  // The data folder does not count as the program's size.
  EXPECT_EQ(
      RegistryValue::Data(std::uint32_t((sizeof kBuild - 1 + bundle("assets/poultry-app.ico").size() + 1023) / 1024)),
      u.entry()->at("EstimatedSize"));
}

TEST(InstallSelf, ReinstallReplacesProgramAndEntriesAndKeepsTheData) {
  LinuxUser u;
  u.os.addFile(u.installed(), "MZ old build", 0755);
  // The user's data lives inside the install folder, so replacing the program must not clear that
  // folder.
  u.os.addFile(u.root() / "data" / "state.json", R"({"version":1})");
  u.os.addFile(u.menuEntry(), "[Desktop Entry]\nExec=/old\n", 0755);
  InstallResult r = installSelf(u.os);
  ASSERT_TRUE(r.status.isOk()) << r.status.message();
  EXPECT_EQ(kBuild, u.os.file(u.installed()));
  EXPECT_EQ(R"({"version":1})", u.os.file(u.root() / "data" / "state.json"));
  // The Desktop had no entry before, so its text is new. Equality therefore also shows that the
  // old "Exec=/old" entry in the menu was rewritten.
  EXPECT_EQ(u.os.file(u.desktopEntry()), u.os.file(u.menuEntry()));
  EXPECT_EQ(1u, pathsEndingIn(u.os, "/applications/Kavrel Poultry Farm.desktop").size());
}

// Whatever step fails, the old copy stays whole and nothing half-made is left beside it.
TEST(InstallSelf, FailuresPlaceNoShortcutsAndLeaveTheOldCopyAlone) {
  // The rows follow the copy from finding the running program to putting the finished file in
  // place. The checks are the same for all of them, because a caller needs to know only that
  // nothing changed.
  struct Case {
    std::string_view name;
    std::vector<std::pair<Op, std::string>> failOn;  // paths below the install folder unless absolute
    bool noExecutablePath = false;
  };
  // The new build is written under this name first and moved over the old copy once it is
  // complete, so a break in between cannot damage the installed program.
  const std::string kTemp = "KavrelPoultryFarm.tmp";
  const Case kCases[] = {
      {"running path unknown", {}, true},
      {"install folder not creatable", {{Op::createFolders, ""}}},
      {"source unreadable", {{Op::openForReading, "/home/rana/Downloads/KavrelPoultryFarm"}}},
      {"copy not creatable", {{Op::createNew, kTemp}}},
      {"copy breaks off", {{Op::append, kTemp}}},
      {"copy not flushed", {{Op::flushAndClose, kTemp}}},
      {"copy not made executable", {{Op::setMode, kTemp}}},
      // The installed copy runs and cannot be replaced, nor deleted.
      {"installed copy in use", {{Op::removeFile, "KavrelPoultryFarm"}, {Op::replace, kTemp}}},
  };
  for (const Case& c : kCases) {
    LinuxUser u;
    // The old copy gives the checks something to lose: on a fresh install, a half-written program
    // and an untouched one could not be told apart by content.
    u.os.addFile(u.installed(), "MZ old build", 0755);
    if (c.noExecutablePath) u.os.exePath.clear();
    // An empty path means the install folder itself, a leading slash an absolute path, and the
    // rest is taken below the install folder: "KavrelPoultryFarm.tmp" becomes root() /
    // "KavrelPoultryFarm.tmp".
    for (const auto& [op, path] : c.failOn)
      u.os.failOn(op, path.empty() ? u.root() : path.starts_with('/') ? fs::path(path) : u.root() / path);

    InstallResult r = installSelf(u.os);
    EXPECT_FALSE(r.status.isOk()) << c.name;
    EXPECT_FALSE(r.status.message().empty()) << c.name;
    // After a failure the path is empty, so a caller has no installed program to start by mistake.
    EXPECT_TRUE(r.installPath.empty()) << c.name;
    EXPECT_EQ("MZ old build", u.os.file(u.installed())) << c.name;
    // The mode is checked as well as the bytes, since an old copy that lost its executable bit
    // would no longer start.
    EXPECT_EQ(0755u, u.os.modes[u.installed()]) << c.name;
    for (std::string_view leftover : {".new", ".tmp"}) EXPECT_TRUE(pathsEndingIn(u.os, leftover).empty()) << c.name;
    // Icons and shortcuts come after the program, so none may exist when the copy failed.
    EXPECT_FALSE(u.os.file(u.root() / "poultry-app.ico")) << c.name;
    EXPECT_TRUE(pathsEndingIn(u.os, ".desktop").empty()) << c.name;
    EXPECT_TRUE(u.os.started.empty()) << c.name;
  }
}

// Windows refuses to replace a program while it runs: the refusal is tried again for a while, then given up.
TEST(InstallSelf, ARunningInstalledCopyIsTriedAgainThenLeftAsItWas) {
  struct Case {
    std::string_view name;
    // How many replace attempts the fake refuses. 5 stays within the installer's patience and ends
    // in success; 1000 outlasts it, so the old copy must remain and the temporary file must be
    // gone.
    int busyReplaces;
    bool installs;
  };
  const Case kCases[] = {{"ends within a moment", 5, true}, {"keeps running", 1000, false}};
  for (const Case& c : kCases) {
    WindowsUser u;
    u.os.addFile(u.installed(), "MZ old build");
    u.os.busyReplaces = c.busyReplaces;
    EXPECT_EQ(c.installs, installSelf(u.os).status.isOk()) << c.name;
    EXPECT_EQ(c.installs ? kBuild : "MZ old build", u.os.file(u.installed())) << c.name;
    for (std::string_view leftover : {".new", ".tmp"}) EXPECT_TRUE(pathsEndingIn(u.os, leftover).empty()) << c.name;
    EXPECT_EQ(c.installs ? 2u : 0u, u.os.shellLinks.size()) << c.name << ": shortcuts after a copy only";
    EXPECT_EQ(c.installs, u.entry().has_value()) << c.name << ": the entry after a copy only";
  }
}

TEST(InstallSelf, ShortcutFailuresDoNotFailTheInstallation) {
  // With the icon, both shortcuts and the registry refused, nothing beyond the program copy
  // succeeds, and the installation still counts as done.
  WindowsUser win;
  // Files other than the program are also written under a temporary name first, so refusing that
  // name makes the whole write fail.
  win.os.failOn(Op::createNew, win.root() / "poultry-app.ico.tmp");
  win.os.failOn(Op::createShellLink, win.desktopLink());
  win.os.failOn(Op::createShellLink, win.menuLink());
  win.os.failNext(Op::setUserRegistryValues);
  InstallResult r = installSelf(win.os);
  EXPECT_TRUE(r.status.isOk()) << r.status.message();
  EXPECT_EQ(kBuild, win.os.file(win.installed()));
  EXPECT_TRUE(win.os.shellLinks.empty());
  EXPECT_FALSE(win.entry());

  LinuxUser linux;
  // The two entries fail in different ways: the menu one because its folder cannot be made, the
  // Desktop one because its temporary file cannot be created.
  linux.os.failOn(Op::createFolders, "/home/rana/.local/share/applications");
  linux.os.failOn(Op::createNew, linux.desktopEntry().string() + ".tmp");
  r = installSelf(linux.os);
  EXPECT_TRUE(r.status.isOk()) << r.status.message();
  EXPECT_EQ(kBuild, linux.os.file(linux.installed()));
  EXPECT_TRUE(pathsEndingIn(linux.os, ".desktop").empty());
}

TEST(InstallSelf, DesktopEntryGoesWhereTheDesktopSaysItsFoldersAre) {
  struct Case {
    std::string_view name;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> folders;
    std::vector<std::string> entries;  // every .desktop file afterwards
  };
  // The Desktop folder is taken from user-dirs.dirs when it is named there. If that folder does
  // not exist, it is neither created nor replaced by ~/Desktop, and only the menu entry is
  // written. XDG_DATA_HOME moves the menu entry, and a relative XDG_CONFIG_HOME is ignored as if
  // unset.
  const Case kCases[] = {
      {"localized Desktop from user-dirs",
       {},
       {{"/home/rana/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/ডেস্কটপ\"\n"}},
       {"/home/rana/ডেস্কটপ"},
       {"/home/rana/.local/share/applications/Kavrel Poultry Farm.desktop",
        "/home/rana/ডেস্কটপ/Kavrel Poultry Farm.desktop"}},
      {"user-dirs under XDG_CONFIG_HOME",
       {{"XDG_CONFIG_HOME", "/cfg"}},
       {{"/cfg/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/desk\"\n"}},
       {"/desk"},
       {"/desk/Kavrel Poultry Farm.desktop", "/home/rana/.local/share/applications/Kavrel Poultry Farm.desktop"}},
      {"relative XDG_CONFIG_HOME is ignored",
       {{"XDG_CONFIG_HOME", "cfg"}},
       {},
       {"/home/rana/Desktop"},
       {"/home/rana/.local/share/applications/Kavrel Poultry Farm.desktop",
        "/home/rana/Desktop/Kavrel Poultry Farm.desktop"}},
      {"named Desktop folder missing: menu only",
       {},
       {{"/home/rana/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Skrivebord\"\n"}},
       {},
       {"/home/rana/.local/share/applications/Kavrel Poultry Farm.desktop"}},
      {"menu under XDG_DATA_HOME",
       {{"XDG_DATA_HOME", "/data"}},
       {},
       {"/home/rana/Desktop"},
       {"/data/applications/Kavrel Poultry Farm.desktop", "/home/rana/Desktop/Kavrel Poultry Farm.desktop"}},
  };
  for (const Case& c : kCases) {
    // A bare FakePlatform is used and not LinuxUser, because that one already has a Desktop
    // folder. Here a row lists the folders that exist.
    FakePlatform os;
    os.osKind = Platform::Kind::kPosix;
    os.setEnv("HOME", "/home/rana");
    for (const auto& [name, value] : c.env) os.setEnv(name, value);
    for (const auto& [path, text] : c.files) os.addFile(path, text);
    for (const auto& folder : c.folders) os.addFolder(folder);
    os.exePath = "/tmp/KavrelPoultryFarm";
    os.addFile(os.exePath, kBuild);
    ASSERT_TRUE(installSelf(os).status.isOk()) << c.name;
    std::vector<fs::path> want(c.entries.begin(), c.entries.end());
    // The whole list is compared, so an extra entry in another folder fails the test just as a
    // missing one does.
    EXPECT_EQ(want, pathsEndingIn(os, ".desktop")) << c.name;
  }
}

TEST(StartInstalled, HandsOverWithRunInTheInstallFolder) {
  FakePlatform os;
  fs::path installed = "/home/রানা/.local/share/Trevano/PoultryFarm/KavrelPoultryFarm";
  startInstalled(os, installed);
  // The fake records a start before or despite its failure, which is why two starts are counted
  // below although the second one fails.
  os.failNext(Op::startProgram);
  startInstalled(os, installed);  // a failed start is not reported
  ASSERT_EQ(2u, os.started.size());
  EXPECT_EQ(installed, os.started[0].program);
  EXPECT_EQ(std::vector<std::string>{"--run"}, os.started[0].args);
  // The program runs in its own folder, whatever folder the downloaded copy was started from.
  EXPECT_EQ(installed.parent_path(), os.started[0].folder);
  // The caller must not wait: it is handing over to the installed copy and is meant to end.
  EXPECT_FALSE(os.started[0].wait);
}

// Letter case is ignored for Latin letters, also when they stand next to Bengali ones, which have
// no case. The last row differs by a single vowel sign and must still count as another path. This
// runs on the actual platform, not on the fake.
TEST(SamePathIgnoringCase, ComparesLettersWithoutCase) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  static constexpr Case kCases[] = {
      {"/a/KavrelPoultryFarm", "/A/kavrelpoultryfarm", true},
      {"/a/রানা/x", "/A/রানা/X", true},
      {"/a/x", "/a/x.exe", false},
      {"/a/x", "/b/x", false},
      {"/a/রানা", "/a/রনা", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.same, systemPlatform().samePathIgnoringCase(c.a, c.b)) << c.a << " " << c.b;
}

// The environment variable `name` set to `value` for one scope.
class ScopedEnv {
 public:
  // The old value is copied before setenv, because the pointer from getenv may no longer be valid
  // once the variable changes.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  // A variable that was unset is removed again and not set to an empty string, since code can tell
  // the two apart.
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name has to outlive this object; a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

// A link planted as the copy in progress: the copy is a file of its own, the link's target stays as it was.
TEST(InstallSelf, APlantedLinkAtTheCopyInProgressIsNotFollowed) {
  // Declared before the variables and the victim, so it is destroyed after them and the
  // environment no longer points into the folder when it goes.
  TempFolder dir;
  ASSERT_FALSE(dir.path.empty());
  // LOCALAPPDATA decides the install folder on POSIX too. The other three keep the shortcut and
  // menu files of this installation inside the temporary folder, away from the home of whoever
  // runs the tests.
  ScopedEnv local("LOCALAPPDATA", dir.path.string()), home("HOME", (dir.path / "home").string()),
      data("XDG_DATA_HOME", (dir.path / "share").string()), config("XDG_CONFIG_HOME", (dir.path / "config").string());
  const fs::path root = dir.path / "Trevano" / "PoultryFarm";
  fs::create_directories(root);
  Victim victim(dir.path / "victim");
  // temporaryFor gives the name the installer will use for its copy, so the link stands exactly
  // where the copy is about to be created.
  victim.plantAt(temporaryFor(root / "KavrelPoultryFarm"));
  InstallResult installed = installSelf(systemPlatform());
  ASSERT_TRUE(installed.status.isOk()) << installed.status.message();
  EXPECT_TRUE(victim.untouched());
  // The running test program is what gets installed here, and /proc/self/exe leads to it. Equal
  // sizes show that the whole file arrived.
  EXPECT_EQ(fs::file_size("/proc/self/exe"), fs::file_size(root / "KavrelPoultryFarm"));
  // If the planted link had been moved into place as the program, the checks that follow a path
  // would look through it, so the link itself is tested for.
  EXPECT_FALSE(fs::is_symlink(root / "KavrelPoultryFarm"));
  EXPECT_EQ(0755u, TempFolder::modeOf(root / "KavrelPoultryFarm"));
}

}  // namespace
}  // namespace kavrel
