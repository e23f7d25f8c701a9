/*
 * Checks the registry values by which Windows lists an installed program, and their removal. The
 * values are compared as a whole, without a platform. Removal runs against a fake registry that
 * also holds another program's key, which must survive. On other systems both writing and removing
 * must succeed without touching the registry.
 */
#include "uninstall_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"

namespace kavrel {
namespace {

using Data = RegistryValue::Data;

TEST(UninstallEntry, ValuesNameTheProgramItsFolderAndHowToRemoveIt) {
  const fs::path installed = "/Users/রহিম উদ্দিন/AppData/Local/Trevano/PoultryFarm/KavrelPoultryFarm.exe";
  // The date is year, month, day, hour and minute. Only the first three reach InstallDate, padded
  // with zeros: 2027, 1, 9 gives 20270109. The 4321 goes into EstimatedSize unchanged.
  std::vector<RegistryValue> values = uninstallEntryValues(installed, "1.2.3", {2027, 1, 9, 7, 30}, 4321);
  const std::string program = "/Users/রহিম উদ্দিন/AppData/Local/Trevano/PoultryFarm/KavrelPoultryFarm.exe";
  // The vectors are compared in order, so moving a value fails the test too. The program's path is
  // quoted in both commands because the user name contains a space.
  EXPECT_EQ((std::vector<RegistryValue>{
                {"DisplayName", Data(std::string("Kavrel Poultry Farm"))},
                {"DisplayVersion", Data(std::string("1.2.3"))},
                {"Publisher", Data(std::string("Trevano"))},
                {"DisplayIcon", Data(program + ",0")},
                {"InstallLocation", Data(std::string("/Users/রহিম উদ্দিন/AppData/Local/Trevano/PoultryFarm"))},
                {"EstimatedSize", Data(std::uint32_t{4321})},
                {"InstallDate", Data(std::string("20270109"))},
                {"NoModify", Data(std::uint32_t{1})},
                {"NoRepair", Data(std::uint32_t{1})},
                {"UninstallString", Data("\"" + program + "\" --uninstall")},
                {"QuietUninstallString", Data("\"" + program + "\" --uninstall --quiet")},
            }),
            values);
}

TEST(UninstallEntry, RemovalTakesTheWholeKeyAndOnlyIt) {
  struct Case {
    std::string_view name;
    bool present;
    bool failing;
  };
  // A key that is already gone counts as success, so a removal can be repeated. Only a refused
  // deletion reports an error, and then the key must still be there.
  const Case kCases[] = {{"present", true, false}, {"already gone", false, false}, {"refused", true, true}};
  const std::string other = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SomethingElse";
  for (const Case& c : kCases) {
    FakePlatform os;
    os.osKind = Platform::Kind::kWindows;
    os.registry[other] = {{"DisplayName", Data(std::string("Something else"))}};
    if (c.present) os.registry[std::string(kUninstallKey)] = {{"DisplayName", Data(std::string("Kavrel"))}};
    if (c.failing) os.failNext(Op::deleteUserRegistryKey);
    EXPECT_EQ(!c.failing, removeUninstallEntry(os).isOk()) << c.name;
    EXPECT_EQ(c.failing, os.registry.contains(std::string(kUninstallKey))) << c.name;
    EXPECT_TRUE(os.registry.contains(other)) << c.name;
  }
}

// Only Windows keeps such a list: elsewhere the registry is never asked.
TEST(UninstallEntry, NothingOutsideWindows) {
  FakePlatform os;
  os.osKind = Platform::Kind::kPosix;
  // Both registry calls are set to fail, so using either would turn the results below into errors.
  os.failNext(Op::setUserRegistryValues);
  os.failNext(Op::deleteUserRegistryKey);
  EXPECT_TRUE(writeUninstallEntry(os, "/home/u/.local/share/Trevano/PoultryFarm/KavrelPoultryFarm").isOk());
  EXPECT_TRUE(removeUninstallEntry(os).isOk());
  EXPECT_TRUE(os.registry.empty());
}

}  // namespace
}  // namespace kavrel
