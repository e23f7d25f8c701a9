#include "installer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "asset_bundle.h"
#include "atomic_write.h"
#include "fake_platform.h"
#include "real_disk.h"
#include "shortcuts.h"

namespace kavrel {
namespace {

constexpr char kBuild[] = "MZ new build";

// A Linux user who downloaded the program into ~/Downloads; the desktop has a Desktop folder.
struct LinuxUser {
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
  WindowsUser() {
    os.osKind = Platform::Kind::kWindows;
    os.setEnv("LOCALAPPDATA", "/Users/O'Brien/AppData/Local");
    os.exePath = "/Users/O'Brien/Downloads/KavrelPoultryFarm.exe";
    os.addFile(os.exePath, kBuild);
    os.systemPrograms = "/Windows/System32";
  }
  fs::path root() const { return "/Users/O'Brien/AppData/Local/Trevano/PoultryFarm"; }
  fs::path installed() const { return root() / "KavrelPoultryFarm.exe"; }

  FakePlatform os;
};

std::string bundle(std::string_view name) {
  auto bytes = readBundleFile(name);
  EXPECT_TRUE(bytes) << name;
  return bytes ? std::string(*bytes) : "";
}

std::vector<fs::path> pathsEndingIn(const FakePlatform& os, std::string_view suffix) {
  std::vector<fs::path> found;
  for (const auto& [path, bytes] : os.files)
    if (path.string().ends_with(suffix)) found.push_back(path);
  return found;
}

TEST(InstallSelf, InstalledCopyTouchesNothing) {
  struct Case {
    std::string_view name;
    std::string running;
  };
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
    EXPECT_EQ(u.installed(), r.installPath) << c.name;
    EXPECT_TRUE(r.runningIsInstalled) << c.name;  // "not clean" too: main must not hand over to itself
    EXPECT_EQ(filesBefore, u.os.files) << c.name;
    EXPECT_TRUE(u.os.started.empty()) << c.name;
  }
}

TEST(InstallSelf, FreshInstallOnLinuxCopiesAndPlacesIconsAndEntries) {
  for (std::string home : {"/home/rana", "/home/রানা হক", "/home/o'brien \"$x\""}) {
    LinuxUser u(home);
    InstallResult r = installSelf(u.os);
    ASSERT_TRUE(r.status.isOk()) << home << ": " << r.status.message();
    EXPECT_EQ(u.installed(), r.installPath);
    EXPECT_FALSE(r.runningIsInstalled);
    EXPECT_EQ(kBuild, u.os.file(u.installed())) << home;
    EXPECT_EQ(0755u, u.os.modes[u.installed()]) << home;
    EXPECT_EQ(0755u, u.os.modes[u.root()]) << home;
    EXPECT_TRUE(pathsEndingIn(u.os, ".new").empty()) << home;
    EXPECT_EQ(bundle("assets/poultry-app.ico"), u.os.file(u.root() / "poultry-app.ico")) << home;
    EXPECT_EQ(bundle("assets/brand-icon-512.png"), u.os.file(u.root() / "poultry-app.png")) << home;

    std::string entry =
        desktopEntryText(u.installed().string(), u.root().string(), (u.root() / "poultry-app.png").string());
    for (const fs::path& p : {u.desktopEntry(), u.menuEntry()}) {
      EXPECT_EQ(entry, u.os.file(p)) << p;
      EXPECT_EQ(0755u, u.os.modes[p]) << p;
    }
    EXPECT_TRUE(pathsEndingIn(u.os, ".tmp").empty()) << home;
    EXPECT_TRUE(u.os.started.empty()) << home;  // nothing runs a shell here
  }
}

TEST(InstallSelf, FreshInstallOnWindowsRunsTheShortcutScriptAndWaits) {
  WindowsUser u;
  InstallResult r = installSelf(u.os);
  ASSERT_TRUE(r.status.isOk()) << r.status.message();
  EXPECT_EQ(u.installed(), r.installPath);
  EXPECT_EQ(kBuild, u.os.file(u.installed()));
  EXPECT_TRUE(pathsEndingIn(u.os, ".new").empty());
  EXPECT_TRUE(pathsEndingIn(u.os, ".tmp").empty());
  fs::path icon = u.root() / "poultry-app.ico";
  EXPECT_EQ(bundle("assets/poultry-app.ico"), u.os.file(icon));
  EXPECT_FALSE(u.os.file(u.root() / "poultry-app.png"));
  EXPECT_TRUE(pathsEndingIn(u.os, ".desktop").empty());

  ASSERT_EQ(1u, u.os.started.size());
  const FakePlatform::Started& ps = u.os.started[0];
  EXPECT_EQ("/Windows/System32/WindowsPowerShell/v1.0/powershell.exe", ps.program)
      << "never a powershell.exe found by its name";
  std::string script = shortcutScript(u.installed().string(), icon.string());
  EXPECT_NE(std::string::npos, script.find("/Users/O''Brien/AppData/Local/Trevano/PoultryFarm/poultry-app.ico"));
  EXPECT_EQ((std::vector<std::string>{"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command", script}), ps.args);
  EXPECT_TRUE(ps.wait);
}

TEST(InstallSelf, ReinstallReplacesProgramAndEntriesAndKeepsTheData) {
  LinuxUser u;
  u.os.addFile(u.installed(), "MZ old build", 0755);
  u.os.addFile(u.root() / "data" / "state.json", R"({"version":1})");
  u.os.addFile(u.menuEntry(), "[Desktop Entry]\nExec=/old\n", 0755);
  InstallResult r = installSelf(u.os);
  ASSERT_TRUE(r.status.isOk()) << r.status.message();
  EXPECT_EQ(kBuild, u.os.file(u.installed()));
  EXPECT_EQ(R"({"version":1})", u.os.file(u.root() / "data" / "state.json"));
  EXPECT_EQ(u.os.file(u.desktopEntry()), u.os.file(u.menuEntry()));
  EXPECT_EQ(1u, pathsEndingIn(u.os, "/applications/Kavrel Poultry Farm.desktop").size());
}

// Whatever step fails, the old copy stays whole and nothing half-made is left beside it.
TEST(InstallSelf, FailuresPlaceNoShortcutsAndLeaveTheOldCopyAlone) {
  struct Case {
    std::string_view name;
    std::vector<std::pair<Op, std::string>> failOn;  // paths below the install folder unless absolute
    bool noExecutablePath = false;
  };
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
    u.os.addFile(u.installed(), "MZ old build", 0755);
    if (c.noExecutablePath) u.os.exePath.clear();
    for (const auto& [op, path] : c.failOn)
      u.os.failOn(op, path.empty() ? u.root() : path.starts_with('/') ? fs::path(path) : u.root() / path);

    InstallResult r = installSelf(u.os);
    EXPECT_FALSE(r.status.isOk()) << c.name;
    EXPECT_FALSE(r.status.message().empty()) << c.name;
    EXPECT_TRUE(r.installPath.empty()) << c.name;
    EXPECT_EQ("MZ old build", u.os.file(u.installed())) << c.name;
    EXPECT_EQ(0755u, u.os.modes[u.installed()]) << c.name;
    for (std::string_view leftover : {".new", ".tmp"}) EXPECT_TRUE(pathsEndingIn(u.os, leftover).empty()) << c.name;
    EXPECT_FALSE(u.os.file(u.root() / "poultry-app.ico")) << c.name;
    EXPECT_TRUE(pathsEndingIn(u.os, ".desktop").empty()) << c.name;
    EXPECT_TRUE(u.os.started.empty()) << c.name;
  }
}

// Windows refuses to replace a program while it runs: the refusal is tried again for a while, then given up.
TEST(InstallSelf, ARunningInstalledCopyIsTriedAgainThenLeftAsItWas) {
  struct Case {
    std::string_view name;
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
    EXPECT_EQ(c.installs ? 1u : 0u, u.os.started.size()) << c.name << ": the shortcut script runs after a copy only";
  }
}

TEST(InstallSelf, ShortcutFailuresDoNotFailTheInstallation) {
  WindowsUser win;
  win.os.exitStatus = 1;  // PowerShell missing or its script failing
  win.os.failOn(Op::createNew, win.root() / "poultry-app.ico.tmp");
  InstallResult r = installSelf(win.os);
  EXPECT_TRUE(r.status.isOk()) << r.status.message();
  EXPECT_EQ(1u, win.os.started.size());

  LinuxUser linux;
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
    EXPECT_EQ(want, pathsEndingIn(os, ".desktop")) << c.name;
  }
}

TEST(StartInstalled, HandsOverWithRunInTheInstallFolder) {
  FakePlatform os;
  fs::path installed = "/home/রানা/.local/share/Trevano/PoultryFarm/KavrelPoultryFarm";
  startInstalled(os, installed);
  os.failNext(Op::startProgram);
  startInstalled(os, installed);  // a failed start is not reported
  ASSERT_EQ(2u, os.started.size());
  EXPECT_EQ(installed, os.started[0].program);
  EXPECT_EQ(std::vector<std::string>{"--run"}, os.started[0].args);
  EXPECT_EQ(installed.parent_path(), os.started[0].folder);
  EXPECT_FALSE(os.started[0].wait);
}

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
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A link planted as the copy in progress: the copy is a file of its own, the link's target stays as it was.
TEST(InstallSelf, APlantedLinkAtTheCopyInProgressIsNotFollowed) {
  TempFolder dir;
  ASSERT_FALSE(dir.path.empty());
  ScopedEnv local("LOCALAPPDATA", dir.path.string()), home("HOME", (dir.path / "home").string()),
      data("XDG_DATA_HOME", (dir.path / "share").string()), config("XDG_CONFIG_HOME", (dir.path / "config").string());
  const fs::path root = dir.path / "Trevano" / "PoultryFarm";
  fs::create_directories(root);
  Victim victim(dir.path / "victim");
  victim.plantAt(temporaryFor(root / "KavrelPoultryFarm"));
  InstallResult installed = installSelf(systemPlatform());
  ASSERT_TRUE(installed.status.isOk()) << installed.status.message();
  EXPECT_TRUE(victim.untouched());
  EXPECT_EQ(fs::file_size("/proc/self/exe"), fs::file_size(root / "KavrelPoultryFarm"));
  EXPECT_FALSE(fs::is_symlink(root / "KavrelPoultryFarm"));
  EXPECT_EQ(0755u, TempFolder::modeOf(root / "KavrelPoultryFarm"));
}

}  // namespace
}  // namespace kavrel
