#pragma once

#include <string_view>

namespace kavrel {

// Arrays and objects may nest this deep; one level more is refused.
inline constexpr int kMaxJsonDepth = 10000;

// True when `text` is exactly one JSON value, optionally surrounded by spaces, tabs, carriage
// returns and line feeds. Checks the grammar only: text is not checked as UTF-8, \u escapes may
// name lone surrogates, and numbers have no range limit. Runs in constant stack space.
bool isValidJson(std::string_view text);

}  // namespace kavrel
