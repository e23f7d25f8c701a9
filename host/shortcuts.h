#pragma once

#include <string>
#include <string_view>

namespace kavrel {

// Texts that place the program's freedesktop shortcuts. Pure functions of UTF-8 paths, so they are the same on
// every operating system and tested anywhere.

// One argument of a Desktop entry's Exec key: double-quoted, with `"`, `` ` ``, `$` and `\` escaped and
// `%` doubled, before the string escaping that every value gets.
std::string quoteExecArgument(std::string_view argument);

// A Desktop entry value with the string escapes (`\\`, `\n`, `\t`, `\r`, `\s` at either end) applied.
std::string escapeEntryValue(std::string_view value);

// The freedesktop Desktop entry that starts `program` (no arguments) in `folder` with `icon`.
std::string desktopEntryText(std::string_view program, std::string_view folder, std::string_view icon);

}  // namespace kavrel
