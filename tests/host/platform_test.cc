#include "platform/platform.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace kavrel {
namespace {

class SystemPlatform : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kavrel-platform-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(pattern));
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Waits, at most five seconds, for a detached program to have written a whole line to `p`: the
  // file appears before the program has written into it. Gives what the file holds by then.
  static std::string awaitLine(const fs::path& p) {
    std::string text;
    for (int i = 0; i < 500; ++i) {
      text = slurp(p);
      if (!text.empty() && text.back() == '\n') break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
  }
  Platform& os_ = systemPlatform();
  fs::path dir_;
};

TEST_F(SystemPlatform, StartProgramPassesArgumentsAndFolder) {
  const fs::path out = dir_ / "out";
  const std::vector<std::string> args = {
      "-c", R"(printf '%s|' "$PWD" "$@" > ")" + out.string() + "\"", "sh", "two words", "", "ঘর \"q\" \\"};
  ASSERT_TRUE(os_.startProgram("sh", args, dir_, true).isOk());
  EXPECT_EQ(dir_.string() + "|two words||ঘর \"q\" \\|", slurp(out));
}

TEST_F(SystemPlatform, StartProgramWithoutWaitingLeavesNoZombie) {
  const fs::path out = dir_ / "out";
  ASSERT_TRUE(os_.startProgram("/bin/sh", {"-c", "sleep 0.1; echo done > out"}, dir_, false).isOk());
  EXPECT_EQ("done\n", awaitLine(out));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  int status;
  EXPECT_EQ(-1, ::waitpid(-1, &status, WNOHANG)) << "a child of ours is left to reap";
  EXPECT_EQ(ECHILD, errno);
}

TEST_F(SystemPlatform, StartProgramFailures) {
  EXPECT_TRUE(os_.startProgram("kavrel-no-such-program", {}, {}, false).isNotFound());
  EXPECT_FALSE(os_.startProgram(dir_ / "missing", {}, {}, true).isOk());
  EXPECT_FALSE(os_.startProgram("sh", {"-c", "exit 3"}, {}, true).isOk()) << "a non-zero exit status is a failure";
  EXPECT_FALSE(os_.startProgram("sh", {"-c", "true"}, dir_ / "no-folder", false).isOk());
  int status;
  EXPECT_EQ(-1, ::waitpid(-1, &status, WNOHANG));
}

TEST_F(SystemPlatform, Files) {
  const fs::path deep = dir_ / "a" / "b";
  ASSERT_TRUE(os_.createFolders(deep, 0700).isOk());
  ASSERT_TRUE(os_.createFolders(deep, 0700).isOk()) << "existing folders are fine";
  EXPECT_TRUE(os_.exists(deep));
  std::string bytes;
  EXPECT_TRUE(os_.readFile(deep / "none", &bytes).isNotFound());
  EXPECT_FALSE(os_.readFile(deep, &bytes).isOk());
  EXPECT_FALSE(os_.readFile(deep, &bytes).isNotFound()) << "a folder is not a missing file";

  ASSERT_TRUE(os_.writeFlushed(deep / "f", std::string("a\0b", 3)).isOk());
  ASSERT_TRUE(os_.readFile(deep / "f", &bytes).isOk());
  EXPECT_EQ(std::string("a\0b", 3), bytes);
  ASSERT_TRUE(os_.replace(deep / "f", deep / "g").isOk());
  ASSERT_TRUE(os_.setMode(deep / "g", 0755).isOk());
  EXPECT_EQ(fs::perms(0755), fs::status(deep / "g").permissions());
  EXPECT_FALSE(os_.createFolders(deep / "g" / "x", 0700).isOk()) << "a file is in the way";
  ASSERT_TRUE(os_.removeFile(deep / "g").isOk());
  EXPECT_TRUE(os_.removeFile(deep / "g").isNotFound());
  EXPECT_FALSE(os_.replace(deep / "g", deep / "f").isOk());
}

}  // namespace
}  // namespace kavrel
