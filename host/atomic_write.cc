/*
 * Replaces files through a temporary neighbour and a rename, with one writer per target at a time.
 * A writer gets a WriteTurn from a table of queues shared by the whole process, builds the file
 * with begin(), append() and commit(), and destroys the turn, which starts the next waiter.
 * atomicWrite() and atomicCopy() do all of this and block until their turn comes.
 */
#include "atomic_write.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <mutex>

#include "file_io.h"
#include "retry.h"

namespace kavrel {
namespace {

constexpr unsigned kFolderMode = 0700;
// A target held open by another program is tried again this often.
constexpr std::chrono::milliseconds kRetryStep{50};

// Whose turn it is, per target path; kept for the life of the program (there are only a few targets).
struct Waiting {
  TurnTicket ticket;
  std::function<void(WriteTurn)> go;
};
// `waiting` holds entries only while `taken` is true: awaitTurn() queues only behind a taken turn,
// and end() clears `taken` only when nobody waits.
struct TurnQueue {
  bool taken = false;
  std::deque<Waiting> waiting;
};
std::mutex turnsLock;
std::map<fs::path, TurnQueue> turns;
TurnTicket lastTicket = 0;

// Must not be called by a thread that already holds this target's turn: it would wait for itself
// forever.
WriteTurn waitForTurn(const fs::path& target) {
  std::promise<WriteTurn> given;
  std::future<WriteTurn> turn = given.get_future();
  awaitTurn(target, [&given](WriteTurn t) { given.set_value(std::move(t)); });
  return turn.get();
}

}  // namespace

fs::path temporaryFor(const fs::path& target) {
  fs::path temp = target;
  temp += ".tmp";
  return temp;
}

WriteTurn::WriteTurn(WriteTurn&& other) noexcept : key_(std::move(other.key_)), held_(other.held_) {
  other.held_ = false;
}

WriteTurn& WriteTurn::operator=(WriteTurn&& other) noexcept {
  if (this != &other) {
    end();
    key_ = std::move(other.key_);
    held_ = other.held_;
    other.held_ = false;
  }
  return *this;
}

WriteTurn::~WriteTurn() { end(); }

void WriteTurn::end() {
  if (!held_) return;
  held_ = false;
  // Called only after the lock is released: `go` may end its own turn or ask for another, and both
  // lock turnsLock again.
  std::function<void(WriteTurn)> next;
  {
    std::lock_guard lock(turnsLock);
    TurnQueue& queue = turns[key_];
    if (queue.waiting.empty()) {
      queue.taken = false;
      return;
    }
    next = std::move(queue.waiting.front().go);
    queue.waiting.pop_front();
  }
  next(WriteTurn(key_));  // the turn passes on without ever being free
}

TurnTicket awaitTurn(const fs::path& target, std::function<void(WriteTurn)> go) {
  // Normalized so that "data/./farm.json" and "data/farm.json" share one queue; the disk is not
  // consulted.
  fs::path key = target.lexically_normal();
  {
    std::lock_guard lock(turnsLock);
    TurnQueue& queue = turns[key];
    if (queue.taken) {
      // The first ticket is 1, which leaves 0 to mean that the turn came at once.
      queue.waiting.push_back({++lastTicket, std::move(go)});
      return lastTicket;
    }
    queue.taken = true;
  }
  go(WriteTurn(std::move(key)));
  return 0;
}

bool withdrawTurn(const fs::path& target, TurnTicket ticket) {
  if (ticket == 0) return false;
  std::function<void(WriteTurn)> dropped;  // let go of outside the lock: it may own the last of its writer
  std::lock_guard lock(turnsLock);
  auto& waiting = turns[target.lexically_normal()].waiting;
  auto it = std::find_if(waiting.begin(), waiting.end(), [ticket](const Waiting& w) { return w.ticket == ticket; });
  // A ticket that end() has already taken out is not found; its `go` may be running at this
  // moment.
  if (it == waiting.end()) return false;
  dropped = std::move(it->go);
  waiting.erase(it);
  return true;
}

AtomicWriter::AtomicWriter(Platform& os, fs::path target, BeforeReplace beforeReplace, Placement placement)
    : os_(os),
      target_(std::move(target)),
      temp_(temporaryFor(target_)),
      beforeReplace_(std::move(beforeReplace)),
      placement_(placement) {}

Status AtomicWriter::begin() {
  // Set before anything is created, so that abandon() also looks for a temporary file after a
  // begin() that failed halfway.
  begun_ = true;
  if (fs::path folder = target_.parent_path(); !folder.empty())
    if (Status s = os_.createFolders(folder, kFolderMode); !s.isOk()) return s;
  return createFile(os_, temp_, &file_);
}

Status AtomicWriter::append(std::string_view piece) {
  if (!file_) return Status::ioError(utf8FromPath(temp_) + ": not open");
  return file_->append(piece);
}

Status AtomicWriter::commit() {
  Status s = file_ ? file_->flushAndClose() : Status::ioError(utf8FromPath(temp_) + ": not open");
  file_.reset();
  // The mode is set before the rename, so the target never appears with the wrong permissions.
  if (s.isOk() && placement_.mode != 0600) s = os_.setMode(temp_, placement_.mode);  // made 0600 by createFile
  if (s.isOk()) s = putInPlace();
  if (s.isOk()) {
    begun_ = false;
  } else {
    abandon();
  }
  return s;
}

void AtomicWriter::abandon() {
  file_.reset();
  // Leave no half-written .tmp behind; one that cannot go is removed before the next write begins.
  if (begun_ && os_.exists(temp_)) os_.removeFile(temp_).ignoreError();
  begun_ = false;
}

Status AtomicWriter::putInPlace() {
  if (beforeReplace_) beforeReplace_(target_);
  Status s;
  retryFor(os_, placement_.busyFor, kRetryStep, [&] {
    s = os_.replace(temp_, target_);
    // Only a busy target is worth another try; any other result, good or bad, is final.
    return !s.isBusy();
  });
  return s;
}

Status atomicWrite(Platform& os, const fs::path& target, std::string_view bytes, const BeforeReplace& beforeReplace) {
  WriteTurn turn = waitForTurn(target);  // two writers would share the temporary file
  // Declared after `turn`, so it is destroyed first and removes its temporary file while the turn
  // is still held.
  AtomicWriter writer(os, target, beforeReplace);
  Status s = writer.begin();
  if (s.isOk()) s = writer.append(bytes);
  return s.isOk() ? writer.commit() : s;
}

Status atomicCopy(Platform& os, const fs::path& from, const fs::path& target, Placement placement) {
  std::unique_ptr<ReadableFile> in;
  // Opened before queueing, so a source that cannot be read fails without waiting for the turn.
  if (Status s = os.openForReading(from, &in); !s.isOk()) return s;
  WriteTurn turn = waitForTurn(target);
  AtomicWriter writer(os, target, {}, placement);
  Status s = writer.begin();
  if (s.isOk()) s = readPieces(*in, kReadPiece, [&writer](std::string_view piece) { return writer.append(piece); });
  return s.isOk() ? writer.commit() : s;
}

}  // namespace kavrel
