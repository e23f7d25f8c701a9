#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "status.h"

namespace kavrel {

// Dated copies of the farm document, kept where the user can find them: "Kavrel Poultry Farm/Backups"
// in the Documents folder. A save that arrives when the newest copy is an hour old or more first keeps
// the document it replaces as farm-YYYY-MM-DD-HHMM.json (local time, so the names sort by time). The
// folder keeps every copy of the last 24 hours, the newest of each day for 30 days and the newest of each
// month for a year, and never grows past 20 times the largest copy it keeps. Whatever the clock says, the
// 20 newest copies and those dated after the clock stay, and one save removes at most 3 copies.

// Minutes since a fixed day, counted on the wall clock: they order and subtract local times.
std::int64_t minutesOf(const LocalTime& t);

// "farm-2026-03-05-0907.json" for 5 March 2026, 09:07.
std::string backupName(const LocalTime& t);
// The time in a copy's name, or nothing when `name` is not the name of a copy.
std::optional<LocalTime> parseBackupName(std::string_view name);

// True when no copy among `names` was made in the hour up to `now`. Names of other files, and copies
// named for a time after `now` (the clock was set back), do not count. The names decide, not the files'
// times, which a sync or copy program may rewrite.
bool backupDue(const std::vector<std::string>& names, const LocalTime& now);

// The copies among `files` that the folder no longer keeps at `now`, oldest first, 3 at most. Files that
// are not copies are never chosen, nor are the 20 newest copies up to `now` or any copy dated after it.
std::vector<std::string> backupsToRemove(const std::vector<FileEntry>& files, const LocalTime& now);

// The backup folder inside the Documents folder (documentsFolder).
std::optional<fs::path> backupFolder(Platform& os);

// Makes the copies. beforeReplace runs inside the save, so it only gives the document about to be
// replaced a second name (a hard link); copyPending, on a worker thread after the reply has gone,
// copies it into the backup folder and thins the folder. A copy that fails leaves the save alone and
// is tried again at the next save.
class BackupKeeper {
 public:
  explicit BackupKeeper(Platform& os) : os_(os) {}
  BackupKeeper(const BackupKeeper&) = delete;
  BackupKeeper& operator=(const BackupKeeper&) = delete;
  ~BackupKeeper();

  // Called with the document's path while the save holds the document's turn, just before it replaces it.
  // Takes one hard link at most, and never fails the save.
  void beforeReplace(const fs::path& target);

  // Copies the document that beforeReplace kept, if any, into the backup folder; the kept name is
  // removed whatever the outcome.
  Status copyPending();

  // Runs copyPending on a thread of its own each time beforeReplace has kept a document.
  void startWorker();

 private:
  Status copyInto(const fs::path& pending);

  Platform& os_;
  std::mutex mu_;
  std::condition_variable wake_;
  std::optional<fs::path> pending_;         // the kept document, until copyPending is done with it
  std::optional<std::int64_t> newestCopy_;  // minutesOf the newest copy known to exist
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace kavrel
