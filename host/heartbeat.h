#pragma once

#include "http_message.h"

namespace kavrel {

// The client's sign of life: "ok" to every method, with the host's version in X-Kavrel-Version. It
// records nothing; the host has no idle timer.
Response heartbeatHandler(const Request& req);

}  // namespace kavrel
