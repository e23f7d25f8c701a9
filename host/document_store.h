#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "http_message.h"
#include "platform/platform.h"
#include "status.h"

namespace kavrel {

// The program's own folder, "Trevano/PoultryFarm" under the per-user data folder (LOCALAPPDATA;
// when that is unset or empty, USERPROFILE on Windows, XDG_DATA_HOME or ~/.local/share elsewhere;
// with none of them, relative to the working folder). Creates nothing.
fs::path localRoot(Platform& os);

// The path of `file` in the data folder, which is created first (mode 0700). A failure to create
// it is left to the read or write that follows.
fs::path dataPath(Platform& os, std::string_view file);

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
  friend void awaitTurn(const fs::path& target, std::function<void(WriteTurn)> go);
  explicit WriteTurn(fs::path key) : key_(std::move(key)), held_(true) {}
  void end();

  fs::path key_;
  bool held_ = false;
};

// Calls `go` with the turn of `target`: at once when it is free, else later, on the thread of the
// writer whose turn ends before. `go` must not wait for anything itself.
void awaitTurn(const fs::path& target, std::function<void(WriteTurn)> go);

// Called with the target just before a write renames its new content over it, while no other write of
// that target can run. It must be quick and must not fail the write.
using BeforeReplace = std::function<void(const fs::path& target)>;

// The one step where a finished temporary file takes the place of its target; `beforeReplace` runs
// first. A rename refused because another program holds the target open for a moment is tried again
// for about a second.
Status putInPlace(Platform& os, const fs::path& temp, const fs::path& target, const BeforeReplace& beforeReplace = {});

// Replaces `target` with bytes that arrive in pieces, through target + ".tmp": the pieces are
// appended there, and only commit() flushes it and puts it in place. So after a crash the target
// holds the old bytes or the new ones, never a mix. Without a successful commit() the target stays
// as it was and no temporary file is left. The caller holds the target's turn throughout.
class AtomicWriter {
 public:
  AtomicWriter(Platform& os, fs::path target, BeforeReplace beforeReplace = {});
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
  Platform& os_;
  fs::path target_;
  fs::path temp_;
  BeforeReplace beforeReplace_;
  std::unique_ptr<WritableFile> file_;
  bool begun_ = false;
};

// Replaces `target` with `bytes` in one go, as AtomicWriter does; waits for the target's turn.
Status atomicWrite(Platform& os, const fs::path& target, std::string_view bytes,
                   const BeforeReplace& beforeReplace = {});

// The HTTP handler of one JSON document kept in the data folder as `file`: GET reads it (null when
// missing or not valid JSON), POST replaces it with a body that is valid JSON, any other method is
// refused with 405. Both stream: a save goes through the validator into the temporary file piece by
// piece, and a read is sent from the open file, so neither holds a whole document in memory.
// `beforeReplace` sees every save just before it takes the place of the stored file. Reads and saves name
// the version of the stored bytes as their ETag; a save whose If-Match names another is refused with 412.
Handler jsonFileHandler(Platform& os, std::string file, BeforeReplace beforeReplace = {});

}  // namespace kavrel
