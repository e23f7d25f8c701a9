#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

namespace kavrel {

// When one connection last moved a byte either way; written by its own thread, read by Connections.
class Progress {
 public:
  using Clock = std::chrono::steady_clock;

  Progress() { moved(); }
  void moved() { last_ = Clock::now().time_since_epoch().count(); }
  // While held, the connection counts as moving: it waits for something that has a limit of its own.
  void hold(bool held) { held_ = held; }
  Clock::time_point last() const { return held_ ? Clock::now() : Clock::time_point(Clock::duration(last_.load())); }

 private:
  std::atomic<Clock::rep> last_;
  std::atomic<bool> held_ = false;
};

// What Connections may do to a connection it counts.
class Evictable {
 public:
  virtual ~Evictable() = default;
  // Closes the connection, whatever it is doing.
  virtual void evict() = 0;
};

// The open connections of one server, at most `cap`. When a new one makes too many, the one that has
// waited longest between requests is closed, so that a page's fresh connection is always served however
// many others are held open. When none waits, the busy one that has moved nothing for longest goes,
// provided it has moved nothing for `stalled`. So a connection whose body is moving, whose reply is being
// taken or whose save waits its (bounded) turn is never closed; when every one is such, the newcomer is
// refused instead. Shared by every connection's thread.
class Connections {
 public:
  Connections(std::size_t cap, std::chrono::milliseconds stalled) : cap_(cap), stalled_(stalled) {}

  // False when `connection` itself is refused: it is not counted, and should be closed unserved.
  [[nodiscard]] bool add(const std::shared_ptr<Evictable>& connection, std::shared_ptr<const Progress> progress);
  void remove(const Evictable* connection);
  // Whether `connection` waits between requests (or for its first one).
  void setIdle(const Evictable* connection, bool idle);

 private:
  struct Entry {
    const Evictable* connection;
    std::weak_ptr<Evictable> handle;
    std::shared_ptr<const Progress> progress;
    bool idle = true;
    std::uint64_t idleSince = 0;  // when it last became idle, in the order of events here
  };

  std::mutex mu_;
  std::size_t cap_;
  std::chrono::milliseconds stalled_;
  std::list<Entry> open_;  // oldest first
  std::uint64_t clock_ = 0;
};

}  // namespace kavrel
