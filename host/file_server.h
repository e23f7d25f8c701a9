#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "http_message.h"

namespace kavrel {

// Finds a file of a flat read-only folder by its exact, case-sensitive name.
using FileLookup = std::function<std::optional<std::string_view>(std::string_view name)>;

// Serves the file that the request's path names, whatever the method (HEAD gets the headers only):
// whole, or the byte ranges asked for; "…/index.html" and "<file>/" are redirected; an unknown name
// is a 404. Replies are built on top of `base` (headers the caller wants on every reply) except the
// plain-text error replies, which start from scratch.
Response serveFile(const Request& req, const FileLookup& lookup, Response base = {});

// The client's files at the web root: "/" serves the page "app.html"; every reply but the errors
// says no-store. `lookup` defaults to the bundle compiled into the executable.
Handler staticHandler(FileLookup lookup = {});

// The Content-Type for a file: from its extension where we know it, else guessed from its first bytes.
std::string contentTypeFor(std::string_view name, std::string_view bytes);

}  // namespace kavrel
