#include "second_start.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace kavrel {
namespace {

TEST(SecondStart, ThePortTakenPageIsAnAddressOfTheUsersOwnFolder) {
  struct Case {
    Platform::Kind kind;
    const char* path;
    const char* address;
  };
  // Each byte of the UTF-8 text is escaped by itself, so one Bengali letter gives three escapes. A
  // bare # or ? would end the path and begin a fragment or query. On Windows the backslashes turn
  // into slashes, the drive colon stays, and a third slash goes before the drive.
  const Case kCases[] = {
      {Platform::Kind::kPosix, "/home/u/.local/share/Trevano/PoultryFarm/port-taken.html",
       "file:///home/u/.local/share/Trevano/PoultryFarm/port-taken.html"},
      {Platform::Kind::kPosix, "/home/রানা's #1?/x.html",
       "file:///home/%E0%A6%B0%E0%A6%BE%E0%A6%A8%E0%A6%BE%27s%20%231%3F/x.html"},
      {Platform::Kind::kWindows, "C:\\Users\\Rana\\AppData\\Local\\Trevano\\PoultryFarm\\port-taken.html",
       "file:///C:/Users/Rana/AppData/Local/Trevano/PoultryFarm/port-taken.html"},
  };
  for (const Case& c : kCases) {
    FakePlatform os;
    os.osKind = c.kind;
    EXPECT_EQ(c.address, fileAddress(os, pathFromUtf8(c.path))) << c.path;
  }
}

TEST(SecondStart, WithoutTheKeyNoWindowOpensOntoThePort) {
  FakePlatform os;
  os.setEnv("HOME", "/home/u");
  os.setEnv("PATH", "/usr/bin");
  os.addFile("/usr/bin/chromium", "");
  openOntoRunningHost(os);  // no key in the data folder: the holder cannot be proved ours
  ASSERT_EQ(1u, os.started.size());
  const std::string& app = os.started[0].args.at(0);
  EXPECT_EQ("--app=file:///home/u/.local/share/Trevano/PoultryFarm/port-taken.html", app);
  EXPECT_NE(std::string::npos,
            os.file("/home/u/.local/share/Trevano/PoultryFarm/port-taken.html")->find("lang=\"bn\""));
  EXPECT_GT(os.paused.count(), 0) << "a host that has just bound the port is given time to write its key";
}

}  // namespace
}  // namespace kavrel
