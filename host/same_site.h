#pragma once

#include "http_message.h"

namespace kavrel {

// True when the request was addressed to this host by name (Host is our own address) and, if it
// carries an Origin, comes from one of our own pages. Keeps other web sites, and pages that reach
// the loopback port through a rebound DNS name, away from the farm's documents.
bool isSameSite(const Request& req);

// `inner`, behind the same-site check: a foreign request gets 403 and `inner` never runs.
Handler sameSiteOnly(Handler inner);

}  // namespace kavrel
