#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavrel {

// One argument written so that CommandLineToArgvW (and the C runtime) reads it back unchanged:
// bare when it has no blank or quote, else in quotes, with backslashes doubled only where they
// stand before a quote.
inline std::string quoteWindowsArg(std::string_view arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos) return std::string(arg);
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, '\\');  // the closing quote must not be escaped
  out += '"';
  return out;
}

// The whole command line: the program in quotes (a path holds no quote, and the first word is read
// without backslash escapes), then each argument.
inline std::string windowsCommandLine(std::string_view program, const std::vector<std::string>& args) {
  std::string line = "\"" + std::string(program) + "\"";
  for (const std::string& a : args) line += " " + quoteWindowsArg(a);
  return line;
}

}  // namespace kavrel
