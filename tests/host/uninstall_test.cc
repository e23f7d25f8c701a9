/*
 * Runs uninstallProgram on a fake platform and checks which files are left. Windows does not let a
 * running program delete its own file, so the installed program there starts a copy that removes
 * it, while on Linux it removes itself. The table covers both sides of that handover and the case
 * where no copy can start.
 */
#include "uninstall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "fake_port_holder.h"
#include "installer.h"
#include "uninstall_entry.h"

namespace kavrel {
namespace {

// The program and everything that points at it go; the farm, the account, the key and the backups stay.
TEST(Uninstall, RemovesTheProgramAndKeepsTheData) {
  struct Case {
    std::string_view name;
    Platform::Kind kind;
    std::string running;
    bool canVanish;
    int busyRemovals;  // the program this copy came from is still ending
    // False only where the work is handed to a copy. The fake merely records that copy, so every
    // file must then still be in place.
    bool removesHere;
  };
  const std::string root = "/home/rana/.local/share/Trevano/PoultryFarm";
  const Case kCases[] = {
      {"Linux, the installed program itself", Platform::Kind::kPosix, root + "/KavrelPoultryFarm", false, 0, true},
      {"Windows, the installed program hands over", Platform::Kind::kWindows, root + "/KavrelPoultryFarm.exe", true, 0,
       false},
      {"Windows, the copy in the temporary folder", Platform::Kind::kWindows, "/tmp/KavrelPoultryFarm-1.exe", true, 3,
       true},
      {"Windows, no copy could start: removes what it can", Platform::Kind::kWindows, root + "/KavrelPoultryFarm.exe",
       false, 0, true},
  };
  for (const Case& c : kCases) {
    FakePlatform os;
    os.osKind = c.kind;
    os.setEnv("HOME", "/home/rana");
    // Names the same folder that HOME leads to on Linux, so root and the paths built from it hold
    // for both systems.
    os.setEnv("LOCALAPPDATA", "/home/rana/.local/share");
    os.setEnv("USERPROFILE", "/home/rana");
    os.setEnv("APPDATA", "/home/rana/roaming");
    os.canStartVanishingCopy = c.canVanish;
    // Asked for only now, because the path depends on the system kind and the variables set above.
    fs::path program = installedProgramPath(os);
    os.exePath = c.running;
    os.addFile(c.running, "MZ");
    os.addFile(program, "MZ");
    const std::vector<std::string> kept = {
        root + "/data/state.json", root + "/data/account.json", root + "/data/access.key",
        "/home/rana/Documents/Kavrel Poultry Farm/Backups/farm-2026-01-01-0900.json"};
    for (const std::string& k : kept) os.addFile(k, "kept");
    std::vector<fs::path> gone = {program, root + "/poultry-app.ico", root + "/poultry-app.png"};
    for (const fs::path& s : shortcutFiles(os)) gone.push_back(s);
    for (const fs::path& g : gone) os.addFile(g, "x");
    // In the row with three failures everything must still be gone at the end, so a failed removal
    // has to be tried again.
    for (int i = 0; i < c.busyRemovals; ++i) os.failNext(Op::removeFile);
    FakeHolder holder;
    holder.serving = true;
    holder.version = Version{0, 1, 0};

    EXPECT_EQ(0, uninstallProgram(os, holder)) << c.name;
    EXPECT_EQ(1, holder.stepDowns) << c.name << ": the running host steps down whatever its version";
    for (const std::string& k : kept) EXPECT_EQ("kept", os.file(k)) << c.name << " " << k;
    for (const fs::path& g : gone) EXPECT_EQ(!c.removesHere, os.exists(g)) << c.name << " " << g;
    // The Start menu's "Trevano" goes with its shortcut; the shared applications folder stays.
    fs::path menu = shortcutFiles(os).back().parent_path();
    // The folder was taken from the last entry of shortcutFiles, so these checks rely on the menu
    // shortcut being listed last.
    bool menuIsOurs = c.kind == Platform::Kind::kWindows;
    EXPECT_EQ(!(c.removesHere && menuIsOurs), os.exists(menu)) << c.name << " " << menu;
    if (c.removesHere)
      EXPECT_TRUE(os.vanishingCopies.empty()) << c.name;
    else
      EXPECT_EQ((std::vector<std::vector<std::string>>{{"--uninstall", "--quiet"}}), os.vanishingCopies) << c.name;
  }
}

// Something the user put in the program's menu folder keeps the folder, and it stays whole.
TEST(Uninstall, KeepsTheMenuFolderWhileItHoldsSomethingElse) {
  FakePlatform os;
  os.osKind = Platform::Kind::kWindows;
  os.setEnv("LOCALAPPDATA", "/home/rana/local");
  os.setEnv("APPDATA", "/home/rana/roaming");
  // Running from outside the installed folder makes this the copy that does the removing, so
  // nothing is handed over.
  os.exePath = "/tmp/KavrelPoultryFarm-1.exe";
  os.addFile(os.exePath, "MZ");
  for (const fs::path& s : shortcutFiles(os)) os.addFile(s, "x");
  fs::path theirs = shortcutFiles(os).back().parent_path() / "Farm notes.lnk";
  os.addFile(theirs, "theirs");
  FakeHolder holder;

  EXPECT_EQ(0, uninstallProgram(os, holder));
  EXPECT_FALSE(os.exists(shortcutFiles(os).back()));
  EXPECT_EQ("theirs", os.file(theirs));
}

}  // namespace
}  // namespace kavrel
