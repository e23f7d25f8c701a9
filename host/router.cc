/*
 * Answers a request in fixed order: server-wide OPTIONS, malformed target, clean-path redirect,
 * table, catch-all, then 404.
 */
#include "router.h"

#include "path_clean.h"

namespace kavrel {

void Router::exact(std::string path, Handler handler) { exact_.emplace_back(std::move(path), std::move(handler)); }

void Router::fallback(Handler handler) { fallback_ = std::move(handler); }

Response Router::route(const Request& req) const {
  if (req.target == "*" && req.method == "OPTIONS") {
    Response r;
    r.setBody("");
    return r;
  }
  if (!req.target.starts_with('/')) return errorReply(400, "400 Bad Request");
  if (auto redirect = redirectToCleanPath(req)) return *redirect;

  // Scanned in the order of registration, so a path added twice is answered by its first handler.
  for (const auto& [path, handler] : exact_)
    if (path == req.path()) return handler(req);
  if (fallback_) return fallback_(req);
  return errorReply(404, "404 page not found");
}

}  // namespace kavrel
