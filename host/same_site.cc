#include "same_site.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace kavrel {

namespace {

constexpr std::array<std::string_view, 2> kHosts = {"127.0.0.1:17852", "localhost:17852"};
constexpr std::array<std::string_view, 2> kOrigins = {"http://127.0.0.1:17852", "http://localhost:17852"};

bool oneOf(std::string_view value, const auto& allowed) {
  return std::any_of(allowed.begin(), allowed.end(), [&](std::string_view a) { return equalsIgnoreCase(a, value); });
}

// A repeated Host or Origin header is refused outright rather than guessing which one counts.
bool repeated(const Request& req, std::string_view name) {
  return std::count_if(req.headers.begin(), req.headers.end(),
                       [&](const auto& h) { return equalsIgnoreCase(h.first, name); }) > 1;
}

}  // namespace

bool isSameSite(const Request& req) {
  if (repeated(req, "Host") || repeated(req, "Origin")) return false;
  std::optional<std::string_view> host = req.header("Host");
  if (!host || !oneOf(*host, kHosts)) return false;
  std::optional<std::string_view> origin = req.header("Origin");
  return !origin || oneOf(*origin, kOrigins);
}

Handler sameSiteOnly(Handler inner) {
  return [inner = std::move(inner)](const Request& req) {
    if (isSameSite(req)) return inner(req);
    Response r = errorReply(403, R"({"error":"forbidden"})");
    r.set("Cache-Control", "no-store");
    return r;
  };
}

}  // namespace kavrel
