#pragma once

// A differential check of the JSON validator against an independent parser, for the fuzz drill and
// its quick run in the test command. Test-only: never linked into the product.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kavrel::fuzz {

// The body number `index` of the run seeded with `seed`: a document from the grammar, most often
// mutated afterwards. Each body depends only on (seed, index), so one can be made again alone.
std::string makeBody(std::uint64_t seed, std::uint64_t index);

// The reference's answer for `body`, with the validator's deliberate freedoms and its depth limit
// applied: UTF-8 is not checked, \u escapes may name lone surrogates, numbers have no range limit,
// and arrays and objects nest at most kMaxJsonDepth levels.
bool referenceAccepts(std::string_view body);

struct RunStats {
  std::uint64_t bodies = 0;
  std::uint64_t valid = 0;  // as the reference judged them
  std::uint64_t disagreements = 0;
  std::uint64_t bytes = 0;
};

// Checks bodies [first, first + count) of the run `seed` with `candidate` (isValidJson, or a
// variant that feeds the same body in pieces). Each disagreement is passed to `onDisagreement`
// with the body's index, the body and the reference's answer.
using Candidate = std::function<bool(std::string_view)>;
using DisagreementSink = std::function<void(std::uint64_t index, const std::string& body, bool expected)>;
RunStats runDifferential(std::uint64_t seed, std::uint64_t first, std::uint64_t count, const Candidate& candidate,
                         const DisagreementSink& onDisagreement);

}  // namespace kavrel::fuzz
