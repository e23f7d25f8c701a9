#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "http_message.h"

namespace kavrel {

// The canonical form of a URL path: "//" collapsed, "." segments dropped, ".." resolved and never
// above the root. A trailing slash survives unless the result is the root itself.
std::string cleanPath(std::string_view path);

// The 301 reply that sends a request whose path is not in canonical form to the canonical path
// (query kept), or nothing when the path already is canonical.
std::optional<Response> redirectToCleanPath(const Request& req);

// `text` with the five characters that matter in HTML markup escaped.
std::string htmlEscape(std::string_view text);

}  // namespace kavrel
