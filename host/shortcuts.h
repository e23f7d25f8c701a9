#pragma once

#include <string>
#include <string_view>

namespace kavrel {

// Texts that place the program's shortcuts. Pure functions of UTF-8 paths, so they are the same on
// every operating system and tested anywhere.

// `text` with every single quote doubled, as a PowerShell single-quoted string needs it: the ASCII one
// and the typographic ones (‘ ’ ‚ ‛), which PowerShell takes for quotes as well.
std::string doubleSingleQuotes(std::string_view text);

// The PowerShell script that creates "Kavrel Poultry Farm.lnk" on the Desktop and in the Start menu's
// folder "Trevano", both aimed at `program` (no arguments, its folder as working folder) with `icon`.
std::string shortcutScript(std::string_view program, std::string_view icon);

// One argument of a Desktop entry's Exec key: double-quoted, with `"`, `` ` ``, `$` and `\` escaped and
// `%` doubled, before the string escaping that every value gets.
std::string quoteExecArgument(std::string_view argument);

// A Desktop entry value with the string escapes (`\\`, `\n`, `\t`, `\r`, `\s` at either end) applied.
std::string escapeEntryValue(std::string_view value);

// The freedesktop Desktop entry that starts `program` (no arguments) in `folder` with `icon`.
std::string desktopEntryText(std::string_view program, std::string_view folder, std::string_view icon);

}  // namespace kavrel
