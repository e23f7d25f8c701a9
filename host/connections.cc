#include "connections.h"

#include <vector>

namespace kavrel {

bool Connections::add(const std::shared_ptr<Evictable>& connection, std::shared_ptr<const Progress> progress) {
  std::shared_ptr<Evictable> evicted;  // let go of outside the lock: its end removes it from here
  std::lock_guard lock(mu_);
  open_.push_back({connection.get(), connection, std::move(progress), true, ++clock_});
  if (open_.size() <= cap_) return true;
  auto newest = std::prev(open_.end());
  auto pick = newest;
  for (auto it = open_.begin(); it != newest; ++it)
    if (it->idle && (pick == newest || it->idleSince < pick->idleSince)) pick = it;
  if (pick == newest) {  // none waits: the busy one stalled longest, if any is stalled
    auto lastMoved = Progress::Clock::now() - stalled_;
    for (auto it = open_.begin(); it != newest; ++it)
      if (auto last = it->progress->last(); last <= lastMoved) {
        lastMoved = last;
        pick = it;
      }
  }
  const bool refused = pick == newest;
  evicted = pick->handle.lock();
  open_.erase(pick);  // no longer counted, though it closes a moment later
  if (refused) return false;
  if (evicted) evicted->evict();
  return true;
}

void Connections::remove(const Evictable* connection) {
  std::lock_guard lock(mu_);
  std::erase_if(open_, [connection](const Entry& e) { return e.connection == connection; });
}

void Connections::setIdle(const Evictable* connection, bool idle) {
  std::lock_guard lock(mu_);
  for (Entry& e : open_)
    if (e.connection == connection) {
      if (idle && !e.idle) e.idleSince = ++clock_;
      e.idle = idle;
    }
}

}  // namespace kavrel
