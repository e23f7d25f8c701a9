#include "same_site.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "address.h"

namespace kavrel {

namespace {

// The names our own pages reach the host by.
constexpr std::array<std::string_view, 2> kNames = {kListenHost, "localhost"};
const std::array<std::string, 2> kHosts = {hostWithPort(kNames[0]), hostWithPort(kNames[1])};
const std::array<std::string, 2> kOrigins = {originOf(kNames[0]), originOf(kNames[1])};

bool oneOf(std::string_view value, const auto& allowed) {
  return std::any_of(allowed.begin(), allowed.end(), [&](std::string_view a) { return equalsIgnoreCase(a, value); });
}

// A repeated Host or Origin header is refused outright rather than guessing which one counts.
bool repeated(const Request& req, std::string_view name) {
  return std::count_if(req.headers.begin(), req.headers.end(),
                       [&](const auto& h) { return equalsIgnoreCase(h.first, name); }) > 1;
}

Response forbidden() {
  Response r = errorReply(403, R"({"error":"forbidden"})");
  r.set("Cache-Control", "no-store");
  return r;
}

bool headerIs(const Request& req, std::string_view name, std::string_view value) {
  std::optional<std::string_view> v = req.header(name);
  return v && equalsIgnoreCase(*v, value);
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
  return [inner = std::move(inner)](const Request& req) { return isSameSite(req) ? inner(req) : forbidden(); };
}

bool isFromOtherSite(const Request& req) {
  if (!headerIs(req, "Sec-Fetch-Site", "cross-site") && !headerIs(req, "Sec-Fetch-Site", "same-site")) return false;
  // A link on another site may still open the program's page, as a page of its own (not in a frame).
  bool opensThePage = headerIs(req, "Sec-Fetch-Mode", "navigate") && headerIs(req, "Sec-Fetch-Dest", "document") &&
                      (req.path() == "/" || req.path() == "/app.html");
  return !opensThePage;
}

Handler refuseOtherSites(Handler inner) {
  return [inner = std::move(inner)](const Request& req) { return isFromOtherSite(req) ? forbidden() : inner(req); };
}

}  // namespace kavrel
