#include "backups.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "atomic_write.h"
#include "folders.h"

namespace kavrel {
namespace {

constexpr std::int64_t kHour = 60;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kKeepAll = kDay;
constexpr std::int64_t kKeepDaily = 30 * kDay;
constexpr std::int64_t kKeepMonthly = 365 * kDay;
constexpr std::uint64_t kSizeFactor = 20;
constexpr std::size_t kKeepNewest = 20;  // at most kSizeFactor, so that the size bound can hold
constexpr std::size_t kMostRemovedAtOnce = 3;
constexpr unsigned kFolderMode = 0700;
constexpr std::string_view kPrefix = "farm-";
constexpr std::string_view kSuffix = ".json";

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  std::int64_t yoe = y - era * 400;
  std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The number made by exactly `count` digits at text[at], or -1.
int digits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return -1;
  int value = 0;
  for (char c : text.substr(at, count)) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

struct Copy {
  std::string name;
  std::uint64_t bytes;
  LocalTime time;
  std::int64_t at;
};

bool isLeftoverTemporary(std::string_view name) {
  constexpr std::string_view kTemp = ".tmp";  // what temporaryFor() appends
  return name.ends_with(kTemp) && parseBackupName(name.substr(0, name.size() - kTemp.size())).has_value();
}

}  // namespace

std::int64_t minutesOf(const LocalTime& t) {
  return daysFromCivil(t.year, t.month, t.day) * kDay + t.hour * kHour + t.minute;
}

std::string backupName(const LocalTime& t) {
  char name[40];
  std::snprintf(name, sizeof name, "farm-%04d-%02d-%02d-%02d%02d.json", t.year, t.month, t.day, t.hour, t.minute);
  return name;
}

std::optional<LocalTime> parseBackupName(std::string_view name) {
  // farm-YYYY-MM-DD-HHMM.json
  if (name.size() != 25 || !name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
  if (name[9] != '-' || name[12] != '-' || name[15] != '-') return std::nullopt;
  LocalTime t{digits(name, 5, 4), digits(name, 10, 2), digits(name, 13, 2), digits(name, 16, 2), digits(name, 18, 2)};
  if (t.year < 0 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 || t.hour > 23 ||
      t.minute < 0 || t.minute > 59)
    return std::nullopt;
  return t;
}

bool backupDue(const std::vector<std::string>& names, const LocalTime& now) {
  std::int64_t current = minutesOf(now);
  for (const std::string& name : names) {
    auto t = parseBackupName(name);
    if (!t) continue;
    std::int64_t age = current - minutesOf(*t);
    if (age >= 0 && age < kHour) return false;
  }
  return true;
}

std::vector<std::string> backupsToRemove(const std::vector<FileEntry>& files, const LocalTime& now) {
  std::vector<Copy> copies;
  for (const FileEntry& f : files)
    if (auto t = parseBackupName(f.name)) copies.push_back({f.name, f.bytes, *t, minutesOf(*t)});
  std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) { return a.at > b.at; });

  // Ages come from the wall clock, which may be wrong by years. So the copies dated after it (made
  // before the clock was set back) and the newest ones up to it stay whatever their age; they come
  // first in `copies`.
  std::int64_t current = minutesOf(now);
  std::size_t ahead = std::ranges::count_if(copies, [&](const Copy& c) { return c.at > current; });
  std::size_t untouchable = std::min(copies.size(), ahead + kKeepNewest);

  std::set<std::pair<int, int>> monthsSeen;
  std::set<std::int64_t> daysSeen;
  std::vector<const Copy*> kept;  // newest first, the untouchable ones at its head
  std::vector<std::string> removed;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const Copy& c = copies[i];
    std::int64_t age = current - c.at;
    bool newestOfDay = daysSeen.insert(c.at / kDay).second;
    bool newestOfMonth = monthsSeen.insert({c.time.year, c.time.month}).second;
    bool keep =
        i < untouchable || age < kKeepAll || (newestOfDay && age < kKeepDaily) || (newestOfMonth && age < kKeepMonthly);
    if (keep)
      kept.push_back(&c);
    else
      removed.push_back(c.name);
  }

  // The bound follows the largest copy kept, not the document saved now: a farm replaced by a small
  // one (the demo, a wrong file) must not push out the copies of the real farm.
  std::uint64_t largest = 0, total = 0;
  for (const Copy* c : kept) {
    largest = std::max(largest, c->bytes);
    total += c->bytes;
  }
  while (kept.size() > untouchable && total > kSizeFactor * largest) {
    total -= kept.back()->bytes;
    removed.push_back(kept.back()->name);
    kept.pop_back();
  }

  // The oldest go first (the names sort by time), and only a few at once: a clock that jumps takes a
  // save after save to thin the folder, time enough for the user to see the clock and set it right.
  std::sort(removed.begin(), removed.end());
  if (removed.size() > kMostRemovedAtOnce) removed.resize(kMostRemovedAtOnce);
  return removed;
}

std::optional<fs::path> backupFolder(Platform& os) {
  auto documents = documentsFolder(os);
  if (!documents) return std::nullopt;
  return (*documents / "Kavrel Poultry Farm" / "Backups").lexically_normal();
}

BackupKeeper::~BackupKeeper() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void BackupKeeper::beforeReplace(const fs::path& target) {
  std::lock_guard lock(mu_);
  if (pending_) return;  // the last kept document is still being copied; it is at most one save older
  if (newestCopy_) {
    std::int64_t age = minutesOf(os_.localTime()) - *newestCopy_;
    if (age >= 0 && age < kHour) return;
  }
  fs::path pending = target;
  pending += ".prev";
  // Left behind by a host that ended mid-copy; if it stays, the link below fails and the next save tries.
  if (os_.exists(pending)) os_.removeFile(pending).ignoreError();
  if (!os_.linkFile(target, pending).isOk()) return;  // nothing saved yet, or no links here: next save
  pending_ = std::move(pending);
  wake_.notify_one();
}

Status BackupKeeper::copyPending() {
  fs::path pending;
  {
    std::lock_guard lock(mu_);
    if (!pending_) return Status::ok();
    pending = *pending_;
  }
  Status s = copyInto(pending);
  // Under the lock, so that a save never sees the link gone while the copy still counts as running.
  std::lock_guard lock(mu_);
  os_.removeFile(pending).ignoreError();  // one left behind is removed before the next link is made
  pending_.reset();
  return s;
}

Status BackupKeeper::copyInto(const fs::path& pending) {
  auto documents = documentsFolder(os_);
  if (!documents || !os_.exists(*documents)) return Status::notFound("no Documents folder");
  fs::path folder = *backupFolder(os_);
  if (Status s = os_.createFolders(folder, kFolderMode); !s.isOk()) return s;

  std::vector<FileEntry> files;
  if (Status s = os_.listFiles(folder, &files); !s.isOk()) return s;
  std::vector<std::string> names;
  for (const FileEntry& f : files) {
    if (isLeftoverTemporary(f.name))
      os_.removeFile(folder / pathFromUtf8(f.name)).ignoreError();  // a copy cut short; tried again next time
    else
      names.push_back(f.name);
  }

  LocalTime now = os_.localTime();
  if (backupDue(names, now)) {
    if (Status s = atomicCopy(os_, pending, folder / backupName(now)); !s.isOk()) return s;
    if (Status listed = os_.listFiles(folder, &files); !listed.isOk()) return listed;
    // A copy that cannot go now (open in another program) is chosen again at the next copy.
    for (const std::string& name : backupsToRemove(files, now))
      os_.removeFile(folder / pathFromUtf8(name)).ignoreError();
  }

  // The hour is counted from the newest copy in the folder, whether this run made it or not.
  std::optional<std::int64_t> newest;
  for (const FileEntry& f : files)
    if (auto t = parseBackupName(f.name); t && minutesOf(*t) <= minutesOf(now))
      newest = std::max(newest.value_or(minutesOf(*t)), minutesOf(*t));
  std::lock_guard lock(mu_);
  newestCopy_ = newest;
  return Status::ok();
}

void BackupKeeper::startWorker() {
  worker_ = std::thread([this] {
    std::unique_lock lock(mu_);
    while (true) {
      wake_.wait(lock, [this] { return stop_ || pending_.has_value(); });
      if (stop_) return;
      lock.unlock();
      copyPending().ignoreError();  // a failure is tried again at the next save
      lock.lock();
    }
  });
}

}  // namespace kavrel
