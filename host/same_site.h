#pragma once

#include "http_message.h"

namespace kavrel {

// True when the request was addressed to this host by name (Host is our own address) and, if it
// carries an Origin, comes from one of our own pages. Keeps other web sites, and pages that reach
// the loopback port through a rebound DNS name, away from the farm's documents.
bool isSameSite(const Request& req);

// `inner`, behind the same-site check: a foreign request gets 403 and `inner` never runs.
Handler sameSiteOnly(Handler inner);

// True when the browser says that a page of another site made the request (Fetch Metadata:
// Sec-Fetch-Site "cross-site" or "same-site"), except when it opens our page itself in a window or
// tab. Such requests get nothing at all: not a document, not a file that would tell the site that
// the program is installed. Requests without Fetch Metadata (older browsers, other programs) are not.
bool isFromOtherSite(const Request& req);

// `inner` behind isFromOtherSite: such a request gets 403 and `inner` never runs.
Handler refuseOtherSites(Handler inner);

}  // namespace kavrel
