#pragma once

#include <string>
#include <string_view>

#include "http_message.h"
#include "platform/platform.h"

namespace kavrel {

// `text` as a JSON string, quotes included. Bytes that are not UTF-8 (a POSIX file name may hold any)
// become U+FFFD, so the reply stays valid JSON.
std::string jsonQuoted(std::string_view text);

// GET /api/about: what the settings page tells the user of the program, as
// {"version":"1.0.0","dataFolder":"<absolute path of the data folder>"}. HEAD gets the same head; any
// other method 405.
Handler aboutHandler(Platform& os);

}  // namespace kavrel
