#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/platform.h"
#include "status.h"

namespace kavrel {

// Replacing a file safely, the one way every file of the program is replaced: the new bytes go to a
// temporary file beside the target, which is flushed and then renamed over the target in one step. So
// after a crash the target holds the old bytes or the new ones, never a mix, and a failure leaves the
// target as it was and no temporary file behind.

// The temporary file of a write of `target`: its path with ".tmp" appended.
fs::path temporaryFor(const fs::path& target);

// A writer's place in the queue of one target; 0 for a writer that got the turn at once.
using TurnTicket = std::uint64_t;

// The right to write one target path. Writers of one target take turns, so two never share its
// temporary file. Not tied to a thread: a save may get its turn on one thread and end it on another.
// Destroying it ends the turn.
class WriteTurn {
 public:
  WriteTurn() = default;
  WriteTurn(WriteTurn&& other) noexcept;
  WriteTurn& operator=(WriteTurn&& other) noexcept;
  ~WriteTurn();

 private:
  friend TurnTicket awaitTurn(const fs::path& target, std::function<void(WriteTurn)> go);
  explicit WriteTurn(fs::path key) : key_(std::move(key)), held_(true) {}
  void end();

  fs::path key_;
  bool held_ = false;
};

// Calls `go` with the turn of `target`: at once when it is free, else later, on the thread of the
// writer whose turn ends before. `go` must not wait for anything itself.
TurnTicket awaitTurn(const fs::path& target, std::function<void(WriteTurn)> go);

// Takes a writer that still waits out of the queue of `target`: true when it was still waiting, and its
// `go` is then never called; false when its turn has already come (or it never waited).
bool withdrawTurn(const fs::path& target, TurnTicket ticket);

// Called with the target just before a write renames its new content over it, while no other write of
// that target can run. It must be quick and must not fail the write.
using BeforeReplace = std::function<void(const fs::path& target)>;

// How a finished file is put in place: its permission bits, and how long a rename refused because
// another program holds the target (or runs it, on Windows) is tried again.
struct Placement {
  unsigned mode = 0600;
  std::chrono::milliseconds busyFor{1000};
};

// The one builder of a replacement: the bytes, arriving in pieces, are appended to the target's
// temporary file, and only commit() flushes it, gives it its mode and puts it in place, running
// `beforeReplace` first. Without a successful commit() the target stays as it was and no temporary file
// is left. The platform syncs the folder, so the rename survives a power cut. The caller holds the
// target's turn throughout.
class AtomicWriter {
 public:
  AtomicWriter(Platform& os, fs::path target, BeforeReplace beforeReplace = {}, Placement placement = {});
  AtomicWriter(const AtomicWriter&) = delete;
  AtomicWriter& operator=(const AtomicWriter&) = delete;
  ~AtomicWriter() { abandon(); }

  // Creates the target's folder (mode 0700) when missing and the empty temporary file.
  Status begin();
  Status append(std::string_view piece);
  Status commit();
  // Drops the temporary file; the target is left alone.
  void abandon();

 private:
  Status putInPlace();

  Platform& os_;
  fs::path target_;
  fs::path temp_;
  BeforeReplace beforeReplace_;
  Placement placement_;
  std::unique_ptr<WritableFile> file_;
  bool begun_ = false;
};

// Replaces `target` with `bytes` in one go; waits for the target's turn.
Status atomicWrite(Platform& os, const fs::path& target, std::string_view bytes,
                   const BeforeReplace& beforeReplace = {});

// Replaces `target` with a copy of the file `from`, read a piece at a time; waits for the target's turn.
// Only the bytes travel, never the source's attributes or marks.
Status atomicCopy(Platform& os, const fs::path& from, const fs::path& target, Placement placement = {});

}  // namespace kavrel
