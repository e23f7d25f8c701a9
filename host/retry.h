#pragma once

#include <chrono>

#include "platform/platform.h"

namespace kavrel {

// The pause between two looks at something another process is still letting go of.
inline constexpr std::chrono::milliseconds kPollStep{100};

// Calls `attempt` until it gives true, pausing `step` between tries, for `limit` at most (a zero limit tries
// once); gives its last answer.
template <typename Attempt>
bool retryFor(Platform& os, std::chrono::milliseconds limit, std::chrono::milliseconds step, Attempt&& attempt) {
  for (auto waited = std::chrono::milliseconds(0);; waited += step) {
    if (attempt()) return true;
    if (waited >= limit) return false;
    os.pause(step);
  }
}

}  // namespace kavrel
