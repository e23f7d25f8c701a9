/*
 * Runs the system platform against the real operating system: real child processes, a real PATH
 * and real files. The fixture gives each test its own folder under /tmp, and the tests look at
 * results through plain reads and system calls instead of the platform's own answers where they
 * can. The first tests start shell commands and check arguments, working folder, failures and
 * reaping; the later ones check file operations, first on whole files and then through open
 * handles.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "file_io.h"

namespace kavrel {
namespace {

class SystemPlatform : public testing::Test {
 protected:
  // mkdtemp writes the chosen name into the pattern, so it has to be a writable array. A failed
  // assertion here keeps the test body from running.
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
  // After "-c" and the script, sh takes the next argument as $0, so the "sh" entry fills that
  // place and "$@" begins at "two words". The script ends each value with "|", which makes the
  // empty argument visible as "||".
  const std::vector<std::string> args = {
      "-c", R"(printf '%s|' "$PWD" "$@" > ")" + out.string() + "\"", "sh", "two words", "", "ঘর \"q\" \\"};
  // The last argument asks to wait for the program, so the output can be read at once without
  // polling.
  ASSERT_TRUE(os_.startProgram("sh", args, dir_, true).isOk());
  EXPECT_EQ(dir_.string() + "|two words||ঘর \"q\" \\|", slurp(out));
}

TEST_F(SystemPlatform, StartProgramWithoutWaitingLeavesNoZombie) {
  const fs::path out = dir_ / "out";
  // The relative name "out" lands in the test folder only if the program was really started there.
  ASSERT_TRUE(os_.startProgram("/bin/sh", {"-c", "sleep 0.1; echo done > out"}, dir_, false).isOk());
  EXPECT_EQ("done\n", awaitLine(out));
  // The line is written just before the shell exits, so this gives it a moment to end.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  int status;
  // Minus one with ECHILD means this process has no children. A child still running would give 0,
  // and an unreaped one its process id.
  EXPECT_EQ(-1, ::waitpid(-1, &status, WNOHANG)) << "a child of ours is left to reap";
  EXPECT_EQ(ECHILD, errno);
}

TEST_F(SystemPlatform, StartProgramFailures) {
  EXPECT_TRUE(os_.startProgram("kavrel-no-such-program", {}, {}, false).isNotFound());
  EXPECT_FALSE(os_.startProgram(dir_ / "missing", {}, {}, true).isOk());
  EXPECT_FALSE(os_.startProgram("sh", {"-c", "exit 3"}, {}, true).isOk()) << "a non-zero exit status is a failure";
  // Even without waiting, a working folder that cannot be entered has to be reported to the
  // caller.
  EXPECT_FALSE(os_.startProgram("sh", {"-c", "true"}, dir_ / "no-folder", false).isOk());
  int status;
  EXPECT_EQ(-1, ::waitpid(-1, &status, WNOHANG));
}

// A program lying in the working folder is not found through an empty PATH entry, which a shell would
// read as the working folder.
TEST_F(SystemPlatform, StartProgramSkipsEmptySearchPathEntries) {
  // The script leaves a file named "ran" in the current folder, which shows afterwards whether it
  // was ever started.
  const fs::path planted = dir_ / "kavrel-planted";
  std::ofstream(planted) << "#!/bin/sh\ntouch ran\n";
  fs::permissions(planted, fs::perms(0755));
  // PATH and the current folder belong to the whole process, so both are put back below. The loop
  // uses EXPECT rather than ASSERT, because an early return would skip that and upset later tests.
  const std::string oldPath = std::getenv("PATH");
  const fs::path oldFolder = fs::current_path();
  fs::current_path(dir_);
  // The empty entry appears as the whole value, on both sides of a colon, in the middle and at the
  // end.
  for (const char* path : {"", ":", "/nowhere::/bin", "/bin:"}) {
    SCOPED_TRACE(path);
    ::setenv("PATH", path, 1);
    EXPECT_TRUE(os_.startProgram("kavrel-planted", {}, {}, true).isNotFound());
  }
  ::setenv("PATH", oldPath.c_str(), 1);
  fs::current_path(oldFolder);
  EXPECT_FALSE(fs::exists(dir_ / "ran"));
}

TEST_F(SystemPlatform, Files) {
  const fs::path deep = dir_ / "a" / "b";
  ASSERT_TRUE(os_.createFolders(deep, 0700).isOk());
  ASSERT_TRUE(os_.createFolders(deep, 0700).isOk()) << "existing folders are fine";
  EXPECT_TRUE(os_.exists(deep));
  std::string bytes;
  EXPECT_TRUE(readFile(os_, deep / "none", &bytes).isNotFound());
  EXPECT_FALSE(readFile(os_, deep, &bytes).isOk());
  // Callers can tell a missing file from one that cannot be read, so the two failures must differ.
  EXPECT_FALSE(readFile(os_, deep, &bytes).isNotFound()) << "a folder is not a missing file";

  // The explicit length 3 keeps the zero byte and the "b" after it; a plain literal would stop at
  // "a".
  ASSERT_TRUE(writeFlushed(os_, deep / "f", std::string("a\0b", 3)).isOk());
  ASSERT_TRUE(readFile(os_, deep / "f", &bytes).isOk());
  EXPECT_EQ(std::string("a\0b", 3), bytes);
  ASSERT_TRUE(os_.replace(deep / "f", deep / "g").isOk());
  ASSERT_TRUE(os_.setMode(deep / "g", 0755).isOk());
  EXPECT_EQ(fs::perms(0755), fs::status(deep / "g").permissions());
  EXPECT_FALSE(os_.createFolders(deep / "g" / "x", 0700).isOk()) << "a file is in the way";
  ASSERT_TRUE(os_.removeFile(deep / "g").isOk());
  EXPECT_TRUE(os_.removeFile(deep / "g").isNotFound());
  EXPECT_FALSE(os_.replace(deep / "g", deep / "f").isOk());

  ASSERT_TRUE(writeFlushed(os_, deep / "h", "kept").isOk());
  EXPECT_FALSE(os_.removeEmptyFolder(deep).isOk()) << "a folder with a file in it stays";
  EXPECT_FALSE(os_.removeEmptyFolder(dir_ / "a").isOk()) << "a folder with a folder in it stays";
  EXPECT_EQ("kept", slurp(deep / "h"));
  ASSERT_TRUE(os_.removeFile(deep / "h").isOk());
  ASSERT_TRUE(os_.removeEmptyFolder(deep).isOk());
  EXPECT_FALSE(os_.exists(deep));
  EXPECT_TRUE(os_.exists(dir_ / "a"));
}

TEST_F(SystemPlatform, FilesInPieces) {
  const fs::path f = dir_ / "f", g = dir_ / "g";
  std::unique_ptr<WritableFile> out;
  ASSERT_TRUE(os_.createNew(f, &out).isOk());
  ASSERT_TRUE(out->append("[\"old").isOk());
  ASSERT_TRUE(out->append("\"]").isOk());
  ASSERT_TRUE(out->flushAndClose().isOk());
  EXPECT_EQ("[\"old\"]", slurp(f));
  EXPECT_EQ(fs::perms(0600), fs::status(f).permissions());

  std::unique_ptr<ReadableFile> in;
  ASSERT_TRUE(os_.openForReading(f, &in).isOk());
  ASSERT_TRUE(writeFlushed(os_, g, "[\"new\"]").isOk());
  ASSERT_TRUE(os_.replace(g, f).isOk()) << "a file being read can be replaced";
  char piece[4];
  std::string seen;
  // Starting at 1 only lets the loop begin; a read of 0 bytes ends it. The offset is the number of
  // bytes seen so far, so with full reads the 7 bytes arrive as 4, then 3, then 0.
  for (std::size_t got = 1; got > 0;) {
    ASSERT_TRUE(in->readAt(seen.size(), piece, &got).isOk());
    seen.append(piece, got);
  }
  EXPECT_EQ("[\"old\"]", seen) << "the reader keeps the bytes it opened";
  EXPECT_EQ("[\"new\"]", slurp(f));

  EXPECT_FALSE(os_.createNew(f, &out).isOk()) << "an existing file is never opened for writing";
  fs::create_symlink(dir_ / "nowhere", dir_ / "link");
  EXPECT_FALSE(os_.createNew(dir_ / "link", &out).isOk()) << "nor is a link, even one to nothing";
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
  ASSERT_TRUE(writeFlushed(os_, f, "x").isOk()) << "writing anew removes what was there";
  EXPECT_EQ("x", slurp(f));
  EXPECT_TRUE(os_.openForReading(dir_ / "none", &in).isNotFound());
  EXPECT_FALSE(os_.createNew(dir_ / "no-folder" / "f", &out).isOk());
}

}  // namespace
}  // namespace kavrel
