/*
 * Checks which files removeStaleTemporaries deletes, on a fake platform whose files live in
 * memory. FarmOs sets HOME, from which the code under test must arrive at kData. Each test adds
 * files, makes one call and compares what is left.
 */
#include "stale_files.h"

#include <gtest/gtest.h>

#include <set>

#include "fake_platform.h"

namespace kavrel {
namespace {

const fs::path kRoot = "/home/u/.local/share/Trevano/PoultryFarm";
const fs::path kData = kRoot / "data";

struct FarmOs : FakePlatform {
  FarmOs() { setEnv("HOME", "/home/u"); }
  // A set makes the comparison independent of order and shows a file too many as well as one too
  // few.
  std::set<fs::path> paths() const {
    std::set<fs::path> all;
    for (const auto& [path, bytes] : files) all.insert(path);
    return all;
  }
};

TEST(StaleTemporaries, OnlyTheTemporaryFilesOfTheNamedDocumentsGo) {
  FarmOs os;
  os.addFile(kData / "state.json", R"({"sheds":[]})");
  os.addFile(kData / "state.json.tmp", R"({"sheds":[{"id":)");
  os.addFile(kData / "account.json.tmp", "");
  os.addFile(kData / "photos.json.tmp", "[]");    // not a document of this program
  os.addFile(kData / "state.json.tmp.old", "1");  // only the exact name is ours
  os.addFile(kRoot / "state.json.tmp", "2");      // outside the data folder

  // The documents are named without .tmp, and the finished state.json must survive beside its
  // temporary file.
  removeStaleTemporaries(os, {"state.json", "account.json"});

  EXPECT_EQ(os.paths(), (std::set<fs::path>{kData / "state.json", kData / "photos.json.tmp",
                                            kData / "state.json.tmp.old", kRoot / "state.json.tmp"}));
  EXPECT_EQ(R"({"sheds":[]})", os.file(kData / "state.json"));
}

TEST(StaleTemporaries, OneThatCannotBeRemovedDoesNotKeepTheOthers) {
  FarmOs os;
  os.addFile(kData / "state.json.tmp", "{");
  os.addFile(kData / "account.json.tmp", "{");
  os.failOn(Op::removeFile, kData / "state.json.tmp");

  removeStaleTemporaries(os, {"state.json", "account.json"});

  // The failing file comes first in the list, so the second is gone only if the loop carries on.
  EXPECT_EQ(os.paths(), std::set<fs::path>{kData / "state.json.tmp"});
}

TEST(StaleTemporaries, AFirstStartCreatesNoFolder) {
  FarmOs os;
  removeStaleTemporaries(os, {"state.json", "account.json"});
  EXPECT_TRUE(os.folders.empty());
  EXPECT_TRUE(os.files.empty());
}

}  // namespace
}  // namespace kavrel
