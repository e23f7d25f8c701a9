/*
 * Checks that replacing or copying a file is all or nothing: the target holds either its old bytes
 * or the whole new ones. The first three tests run on an in-memory fake platform, which can fail a
 * chosen step, simulate a crash and count overlapping writers. The last one uses the real file
 * system, where symbolic links can be planted. All of them rely on the temporary file being the
 * target's name with ".tmp" added.
 */
#include "atomic_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fake_platform.h"
#include "real_disk.h"

namespace kavrel {
namespace {

TEST(AtomicWrite, ReplacesTheTargetAndLeavesNoTemporaryFile) {
  FakePlatform os;
  const fs::path target = "/d/sub/state.json";
  // The first write has to make the folder as well; the second finds a file to replace.
  ASSERT_TRUE(atomicWrite(os, target, "v1").isOk());
  ASSERT_TRUE(atomicWrite(os, target, "v2").isOk());
  EXPECT_EQ("v2", os.file(target));
  EXPECT_FALSE(os.exists("/d/sub/state.json.tmp"));
  EXPECT_EQ(0700u, os.modes.at("/d/sub"));
  EXPECT_EQ(0600u, os.modes.at(target));
  os.crash();
  EXPECT_EQ("v2", os.file(target)) << "a finished write is on the disk";
}

TEST(AtomicWrite, AFailureAtAnyStepKeepsTheOldFileThroughACrash) {
  struct Way {
    const char* name;
    std::function<Status(Platform&, const fs::path& target, std::string_view bytes)> write;
    unsigned mode;
    std::vector<Op> steps;
  };
  const Way kWays[] = {
      {"write",
       [](Platform& os, const fs::path& t, std::string_view b) { return atomicWrite(os, t, b); },
       0600,
       {Op::createFolders, Op::createNew, Op::append, Op::flushAndClose, Op::replace}},
      {"copy",
       [](Platform& os, const fs::path& t, std::string_view b) {
         // The source is rewritten on every call, so each copy carries the new bytes. A failure
         // here is returned before the target is touched.
         if (Status s = atomicWrite(os, "/src/file", b); !s.isOk()) return s;
         return atomicCopy(os, "/src/file", t, {0755});
       },
       0755,
       {Op::createFolders, Op::createNew, Op::append, Op::flushAndClose, Op::setMode, Op::replace}},
  };
  // Each step gets a fresh fake: 5 for the write and 6 for the copy, so 11 runs in all.
  for (const Way& way : kWays)
    for (Op op : way.steps) {
      SCOPED_TRACE(std::string(way.name) + " " + std::to_string(static_cast<int>(op)));
      FakePlatform os;
      const fs::path target = "/d/state.json";
      ASSERT_TRUE(way.write(os, target, R"({"v":1})").isOk());
      // The failure is tied to the target's own folder or temporary file, so in the copy case the
      // write of /src/file still succeeds and the copy itself fails.
      os.failOn(op, op == Op::createFolders ? fs::path("/d") : temporaryFor(target));
      EXPECT_EQ(op == Op::setMode && way.name == std::string_view("write"), way.write(os, target, R"({"v":2})").isOk())
          << "a data file keeps the mode it was created with";
      os.clearFailures();
      if (op == Op::setMode && way.name == std::string_view("write")) continue;
      EXPECT_EQ(R"({"v":1})", os.file(target));
      EXPECT_FALSE(os.exists("/d/state.json.tmp")) << "no half-written temporary file is left";
      // The old bytes must still be there after a crash, not just visible to the running program.
      os.crash();
      EXPECT_EQ(R"({"v":1})", os.file(target));
      ASSERT_TRUE(way.write(os, target, R"({"v":3})").isOk()) << "the next write goes through";
      EXPECT_EQ(R"({"v":3})", os.file(target));
      EXPECT_EQ(way.mode, os.modes.at(target));
    }
}

TEST(AtomicWrite, WritersOfOneTargetTakeTurns) {
  FakePlatform os;
  os.writeDelay = std::chrono::microseconds(200);
  const fs::path target = "/d/state.json";
  std::vector<std::string> bodies;
  for (int i = 0; i < 8; ++i) bodies.push_back("[" + std::to_string(i) + "]");
  std::atomic<int> failures = 0;
  std::vector<std::thread> threads;
  for (const std::string& body : bodies)
    threads.emplace_back([&, body] {
      // Eight threads with ten writes each make 80 writes to one target. Failures are counted here
      // and checked after the join.
      for (int k = 0; k < 10; ++k)
        if (!atomicWrite(os, target, body).isOk()) ++failures;
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(0, failures.load());
  EXPECT_EQ(0, os.overlaps) << "two writers shared the temporary file";
  // Any writer may finish last, so any of "[0]" to "[7]" will do. A missing file becomes "", which
  // is not among the bodies and fails the check.
  EXPECT_NE(bodies.end(), std::find(bodies.begin(), bodies.end(), os.file(target).value_or("")));
}

// A link planted where a write makes its temporary file is never followed: the write makes a file of
// its own, and whatever the link points at keeps its bytes and its permission bits.
TEST(AtomicWrite, APlantedLinkAtTheTemporaryFileIsNotFollowed) {
  struct Case {
    const char* name;
    std::function<Status(Platform&, const fs::path& target)> write;
  };
  const Case kCases[] = {
      {"write", [](Platform& os, const fs::path& t) { return atomicWrite(os, t, "[1]"); }},
      {"copy", [](Platform& os, const fs::path& t) { return atomicCopy(os, t.parent_path() / "source", t); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    // With an empty path the names below would be relative and land in the working directory.
    ASSERT_FALSE(dir.path.empty());
    Victim victim(dir.path / "victim");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the copy reads the file.
    std::ofstream(dir.path / "source") << "[1]";
    const fs::path target = dir.path / "state.json";
    victim.plantAt(temporaryFor(target));
    EXPECT_TRUE(c.write(systemPlatform(), target).isOk());
    EXPECT_TRUE(victim.untouched());
    EXPECT_EQ("[1]", TempFolder::slurp(target));
    EXPECT_FALSE(fs::is_symlink(target)) << "the link itself was renamed into place";
    // The copy is called without a mode here, unlike the 0755 above, and must end up as private as
    // a plain write.
    EXPECT_EQ(0600u, TempFolder::modeOf(target));
  }
}

}  // namespace
}  // namespace kavrel
