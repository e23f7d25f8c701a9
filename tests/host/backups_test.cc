#include "backups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "atomic_write.h"
#include "fake_platform.h"

namespace kavrel {
namespace {

LocalTime at(std::string_view name) { return parseBackupName(name).value(); }

// The wall-clock time `minutes` after `t`.
LocalTime plus(const LocalTime& t, std::int64_t minutes) {
  std::int64_t m = minutesOf(t) + minutes;
  std::int64_t z = m / (24 * 60) + 719468;
  std::int64_t era = z / 146097, doe = z - era * 146097;
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1), month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  int year = static_cast<int>(yoe + era * 400 + (month <= 2));
  int ofDay = static_cast<int>(m % (24 * 60));
  return {year, month, day, ofDay / 60, ofDay % 60};
}

// Hourly copies of `bytes` each, the newest at `newest`: what a farmer who saved all day leaves.
std::vector<FileEntry> hourly(int count, LocalTime newest, std::uint64_t bytes = 1000) {
  std::vector<FileEntry> files;
  for (int i = count - 1; i >= 0; --i) files.push_back({backupName(plus(newest, -60 * i)), bytes});
  return files;  // oldest first
}

TEST(BackupName, OnlyItsOwnNamesAreCopies) {
  EXPECT_EQ("farm-2026-03-05-0907.json", backupName({2026, 3, 5, 9, 7}));
  EXPECT_EQ(minutesOf({2026, 3, 5, 9, 7}), minutesOf(at("farm-2026-03-05-0907.json")));
  for (std::string_view name :
       {"farm-2026-13-05-0907.json", "farm-2026-03-00-0907.json", "farm-2026-03-05-2400.json",
        "farm-2026-03-05-0960.json", "farm-2026-03-05-907.json", "farm-2026-03-05-0907.json.tmp",
        "Farm-2026-03-05-0907.json", "farm-2026-03-05 0907.json", "notes.txt", ""})
    EXPECT_FALSE(parseBackupName(name)) << name;
}

TEST(BackupDue, AnHourAfterTheNewestCopy) {
  struct Case {
    std::string_view name;
    std::vector<std::string> names;
    LocalTime now;
    bool due;
  };
  const Case kCases[] = {
      {"no copies yet", {}, {2026, 6, 1, 10, 0}, true},
      {"only other files", {"notes.txt", "farm-2026-06-01-0950.json.tmp"}, {2026, 6, 1, 10, 0}, true},
      {"59 minutes", {"farm-2026-06-01-0901.json"}, {2026, 6, 1, 10, 0}, false},
      {"60 minutes", {"farm-2026-06-01-0900.json"}, {2026, 6, 1, 10, 0}, true},
      {"the newest decides", {"farm-2026-06-01-0930.json", "farm-2026-06-01-0700.json"}, {2026, 6, 1, 10, 0}, false},
      {"over midnight at the year's end", {"farm-2026-12-31-2330.json"}, {2027, 1, 1, 0, 29}, false},
      {"over midnight, an hour on", {"farm-2026-12-31-2330.json"}, {2027, 1, 1, 0, 30}, true},
      {"over a leap day", {"farm-2028-02-28-2330.json"}, {2028, 2, 29, 0, 29}, false},
      {"a copy from a clock set ahead", {"farm-2031-01-01-1000.json"}, {2026, 6, 1, 10, 0}, true},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.due, backupDue(c.names, c.now)) << c.name;
}

// The schedule, once the folder has settled: each save removes a few of the copies that are due to go,
// the oldest first. The copies are given no size, so only their ages decide here.
TEST(BackupRetention, KeepsTheLastDayThenOnePerDayThenOnePerMonth) {
  const std::vector<std::pair<std::string, bool>> kFolder = {
      {"farm-2026-06-15-1100.json", true},   // an hour old
      {"farm-2026-06-14-1300.json", true},   // 23 hours old
      {"farm-2026-06-14-0900.json", false},  // 27 hours, and 13:00 is that day's newest
      {"farm-2026-06-13-2200.json", true},   // that day's newest
      {"farm-2026-06-13-0800.json", false},
      {"farm-2026-05-20-1000.json", true},   // 26 days: a day of its own
      {"farm-2026-05-10-1000.json", false},  // 36 days, and May has a newer copy
      {"farm-2026-04-30-2300.json", true},   // April's newest
      {"farm-2026-04-02-1000.json", false},
      {"farm-2025-06-20-1000.json", true},   // under a year: June 2025's newest
      {"farm-2025-06-10-1000.json", false},  // a year and 5 days
      {"farm-2025-05-31-1000.json", false},  // a May of its own, but over a year
      {"notes.txt", true},                   // the user's own file
      {"farm-2026-06-15-1150.json.tmp", true},
  };
  const LocalTime now{2026, 6, 15, 12, 0};
  std::vector<FileEntry> files = hourly(20, {2026, 6, 15, 10, 0}, 0);  // the rest of the last day
  std::vector<std::string> gone;
  for (const auto& [name, kept] : kFolder) {
    files.push_back({name, 0});
    if (!kept) gone.push_back(name);
  }
  std::sort(gone.begin(), gone.end());

  std::vector<std::string> first = backupsToRemove(files, now);
  EXPECT_EQ(std::vector<std::string>(gone.begin(), gone.begin() + 3), first);
  std::vector<std::string> removed;
  for (std::vector<std::string> batch = first; !batch.empty(); batch = backupsToRemove(files, now)) {
    removed.insert(removed.end(), batch.begin(), batch.end());
    std::erase_if(files, [&](const FileEntry& f) { return std::ranges::count(batch, f.name) > 0; });
  }
  EXPECT_EQ(gone, removed);
}

// A farmer who saves all day, every day, for 400 days: the folder settles to the schedule. The copies
// are given no size, so only their ages decide here.
TEST(BackupRetention, HourlySavesForMoreThanAYearSettleToTheSchedule) {
  std::map<std::string, FileEntry> folder;
  LocalTime now{2026, 1, 1, 0, 0};
  for (int hour = 0; hour < 400 * 24; ++hour) {
    if (hour > 0) now = plus(now, 60);
    std::vector<std::string> names;
    for (const auto& [name, f] : folder) names.push_back(name);
    if (!backupDue(names, now)) continue;
    folder[backupName(now)] = {backupName(now), 0};
    std::vector<FileEntry> files;
    for (const auto& [name, f] : folder) files.push_back(f);
    for (const std::string& name : backupsToRemove(files, now)) folder.erase(name);
  }

  std::map<std::int64_t, int> perDay;
  std::map<std::pair<int, int>, int> perMonth;
  int lastDay = 0;
  for (const auto& [name, f] : folder) {
    LocalTime t = at(name);
    std::int64_t age = minutesOf(now) - minutesOf(t);
    ASSERT_LT(age, 365 * 24 * 60) << name;
    if (age < 24 * 60)
      ++lastDay;
    else if (age < 30 * 24 * 60)
      ++perDay[minutesOf(t) / (24 * 60)];
    else
      ++perMonth[{t.year, t.month}];
  }
  EXPECT_EQ(24, lastDay);
  EXPECT_EQ(29u, perDay.size());
  for (const auto& [day, n] : perDay) EXPECT_EQ(1, n) << "day " << day;
  EXPECT_GE(perMonth.size(), 11u);
  for (const auto& [month, n] : perMonth) EXPECT_EQ(1, n) << month.first << "-" << month.second;
}

TEST(BackupRetention, TheFolderStaysUnderTwentyTimesTheLargestCopy) {
  struct Case {
    std::string_view name;
    std::vector<std::uint64_t> sizes;  // hourly copies, newest first
    std::size_t removed;               // how many of the oldest go
  };
  const Case kCases[] = {
      {"20 copies of one size fit", std::vector<std::uint64_t>(20, 6'000'000), 0},
      {"the 21st goes, oldest first", std::vector<std::uint64_t>(23, 6'000'000), 3},
      {"a farm that grew", {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 5, 5, 5, 5}, 2},
      // The farm was replaced by the small demo: the copies of the real farm stay.
      {"after a reset", {5'000, 5'000, 6'000'000, 6'000'000, 6'000'000}, 0},
  };
  for (const Case& c : kCases) {
    std::vector<FileEntry> files;
    LocalTime t{2026, 6, 15, 12, 0};
    for (std::uint64_t size : c.sizes) {
      files.push_back({backupName(t), size});
      t = plus(t, -60);
    }
    std::vector<std::string> want;
    for (std::size_t i = c.sizes.size() - c.removed; i < c.sizes.size(); ++i) want.push_back(files[i].name);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want, backupsToRemove(files, {2026, 6, 15, 12, 30})) << c.name;
  }
}

// A clock far off (a flat battery, a hand-set date) thins the folder a few copies at a time and never
// touches its newest copies, nor copies dated after the clock.
TEST(BackupRetention, AWrongClockThinsTheFolderAFewCopiesAtATime) {
  const LocalTime newest{2026, 6, 15, 12, 0};
  const std::vector<FileEntry> history = hourly(40, newest);  // oldest first
  const std::vector<std::string> threeOldest = {history[0].name, history[1].name, history[2].name};
  std::vector<FileEntry> setBack = history;  // the clock went back to 2000 and a copy was made then
  setBack.push_back({"farm-2000-01-01-0000.json", 1000});
  std::vector<FileEntry> setBackTwice = setBack;  // ... and again, an hour later, the folder over its size
  setBackTwice.push_back({"farm-2000-01-01-0100.json", 1000});
  std::vector<FileEntry> setBackADay = history;  // a day of copies made then: over the size, they go first
  const std::vector<FileEntry> madeThen = hourly(25, {2000, 1, 2, 0, 0});
  setBackADay.insert(setBackADay.end(), madeThen.begin(), madeThen.end());
  struct Case {
    std::string_view name;
    std::vector<FileEntry> files;
    LocalTime now;
    std::vector<std::string> removed;
  };
  const Case kCases[] = {
      {"a year ahead", history, {2027, 6, 15, 12, 0}, threeOldest},
      {"forty days ahead", history, {2026, 7, 25, 12, 0}, threeOldest},
      {"ten years ahead", history, {2036, 6, 15, 12, 0}, threeOldest},
      {"a year back", history, {2025, 6, 15, 12, 0}, {}},
      {"back to 2000, the copy made then stays", setBack, {2000, 1, 1, 0, 0}, {}},
      {"back to 2000, the copies made then stay", setBackTwice, {2000, 1, 1, 1, 0}, {}},
      {"back to 2000 for a day",
       setBackADay,
       {2000, 1, 2, 0, 0},
       {madeThen[0].name, madeThen[1].name, madeThen[2].name}},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.removed, backupsToRemove(c.files, c.now)) << c.name;
}

// A Linux user whose farm is saved through the keeper, with a clock the test moves.
struct Farm {
  Farm() {
    os.setEnv("HOME", "/home/u");
    os.addFolder("/home/u/Documents");
  }
  Status save(const std::string& doc) {
    Status s = atomicWrite(os, state, doc, [this](const fs::path& t) { keeper.beforeReplace(t); });
    // What the worker does once the reply has gone; the tests look at the folder for its outcome.
    keeper.copyPending().ignoreError();
    return s;
  }
  void clockAt(int hour, int minute) { os.clock = {2026, 6, 15, hour, minute}; }
  // Every file in the backup folder, by name.
  std::map<std::string, std::string> backups() const {
    std::map<std::string, std::string> found;
    for (const auto& [path, bytes] : os.files)
      if (path.parent_path() == folder) found[path.filename().string()] = bytes;
    return found;
  }

  FakePlatform os;
  BackupKeeper keeper{os};
  const fs::path state = "/home/u/.local/share/Trevano/PoultryFarm/data/state.json";
  const fs::path pending = "/home/u/.local/share/Trevano/PoultryFarm/data/state.json.prev";
  const fs::path folder = "/home/u/Documents/Kavrel Poultry Farm/Backups";
};

TEST(BackupKeeper, KeepsTheReplacedDocumentAtMostHourly) {
  Farm farm;
  farm.clockAt(9, 0);
  ASSERT_TRUE(farm.save(R"({"v":1})").isOk());  // nothing was there to keep
  EXPECT_TRUE(farm.backups().empty());
  farm.clockAt(9, 5);
  ASSERT_TRUE(farm.save(R"({"v":2})").isOk());
  farm.clockAt(10, 4);
  ASSERT_TRUE(farm.save(R"({"v":3})").isOk());
  farm.clockAt(10, 5);
  ASSERT_TRUE(farm.save(R"({"v":4})").isOk());

  using Files = std::map<std::string, std::string>;
  EXPECT_EQ((Files{{"farm-2026-06-15-0905.json", R"({"v":1})"}, {"farm-2026-06-15-1005.json", R"({"v":3})"}}),
            farm.backups());
  EXPECT_EQ(R"({"v":4})", farm.os.file(farm.state));
  EXPECT_FALSE(farm.os.exists(farm.pending));
  EXPECT_EQ(0700u, farm.os.modes.at(farm.folder));
  EXPECT_TRUE(farm.os.flushed.contains(farm.folder / "farm-2026-06-15-0905.json"));
}

// The clock jumps a year ahead, back, and ahead again, one save at each: every copy made holds the
// farm its save replaced, the farm holds the last save, and the history loses a few of its oldest at most.
TEST(BackupKeeper, AClockThatJumpsLosesNothingOfTheFarm) {
  Farm farm;
  const std::vector<FileEntry> history = hourly(40, {2026, 6, 15, 11, 0});
  for (const FileEntry& f : history) farm.os.addFile(farm.folder / f.name, "{\"copy\":\"" + f.name + "\"}");
  farm.os.addFile(farm.state, R"({"v":0})");
  struct Step {
    LocalTime clock;
    std::string_view copy;  // the copy this save makes, of the farm it replaces
  };
  const Step kSteps[] = {
      {{2027, 6, 15, 12, 0}, "farm-2027-06-15-1200.json"},
      {{2026, 6, 15, 13, 0}, "farm-2026-06-15-1300.json"},
      {{2027, 6, 15, 14, 0}, "farm-2027-06-15-1400.json"},
  };
  int v = 0;
  std::map<std::string, std::string> made;
  for (const Step& step : kSteps) {
    farm.os.clock = step.clock;
    ASSERT_TRUE(farm.save("{\"v\":" + std::to_string(++v) + "}").isOk());
    made[std::string(step.copy)] = "{\"v\":" + std::to_string(v - 1) + "}";
    std::map<std::string, std::string> found = farm.backups();
    for (const auto& [name, bytes] : made) EXPECT_EQ(bytes, found[name]) << name;
    std::size_t lost = 0;
    while (lost < history.size() && !found.contains(history[lost].name)) ++lost;
    EXPECT_LE(lost, 3u * v) << "after the save at " << backupName(step.clock);
    for (std::size_t i = lost; i < history.size(); ++i)  // only the oldest went
      EXPECT_TRUE(found.contains(history[i].name)) << history[i].name;
  }
  EXPECT_EQ(R"({"v":3})", farm.os.file(farm.state));
}

TEST(BackupKeeper, AFailedCopyLeavesTheSaveAndIsTriedAgain) {
  struct Case {
    std::string_view name;
    void (*fail)(Farm&);
  };
  const Case kCases[] = {
      {"no Documents folder", [](Farm& f) { f.os.folders.erase("/home/u/Documents"); }},
      {"read-only Documents", [](Farm& f) { f.os.failOn(Op::createFolders, f.folder); }},
      {"disk full", [](Farm& f) { f.os.failOn(Op::append, f.folder / "farm-2026-06-15-0905.json.tmp"); }},
      {"copy locked by another program",
       [](Farm& f) { f.os.failOn(Op::replace, f.folder / "farm-2026-06-15-0905.json"); }},
      {"no hard links on this disk", [](Farm& f) { f.os.failOn(Op::linkFile, f.pending); }},
  };
  for (const Case& c : kCases) {
    Farm farm;
    farm.clockAt(9, 0);
    ASSERT_TRUE(farm.save(R"({"v":1})").isOk());
    c.fail(farm);
    farm.clockAt(9, 5);
    EXPECT_TRUE(farm.save(R"({"v":2})").isOk()) << c.name;
    EXPECT_EQ(R"({"v":2})", farm.os.file(farm.state)) << c.name;
    EXPECT_TRUE(farm.backups().empty()) << c.name;
    EXPECT_FALSE(farm.os.exists(farm.pending)) << c.name;

    farm.os.clearFailures();
    farm.os.addFolder("/home/u/Documents");
    farm.clockAt(9, 6);
    ASSERT_TRUE(farm.save(R"({"v":3})").isOk());
    EXPECT_EQ((std::map<std::string, std::string>{{"farm-2026-06-15-0906.json", R"({"v":2})"}}), farm.backups())
        << c.name;
  }
}

TEST(BackupKeeper, ClearsWhatAnEndedHostLeftBehind) {
  Farm farm;
  farm.os.addFile(farm.state, R"({"v":1})");
  farm.os.addFile(farm.pending, R"({"v":0})");
  farm.os.addFile(farm.folder / "farm-2026-06-15-0400.json.tmp", R"({"v)");
  farm.os.addFile(farm.folder / "read me.txt", "mine");
  farm.clockAt(9, 0);
  ASSERT_TRUE(farm.save(R"({"v":2})").isOk());
  EXPECT_EQ((std::map<std::string, std::string>{{"farm-2026-06-15-0900.json", R"({"v":1})"}, {"read me.txt", "mine"}}),
            farm.backups());
  EXPECT_FALSE(farm.os.exists(farm.pending));
}

TEST(BackupKeeper, TheWorkerCopiesAfterTheSave) {
  Farm farm;
  farm.keeper.startWorker();
  farm.clockAt(9, 0);
  farm.os.addFile(farm.state, R"({"v":1})");
  ASSERT_TRUE(
      atomicWrite(farm.os, farm.state, R"({"v":2})", [&](const fs::path& t) { farm.keeper.beforeReplace(t); }).isOk());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!farm.os.file(farm.folder / "farm-2026-06-15-0900.json") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(R"({"v":1})", farm.os.file(farm.folder / "farm-2026-06-15-0900.json"));
}

}  // namespace
}  // namespace kavrel
