/*
 * Builds the text of a desktop entry from three paths, applying two layers of escaping: argument
 * quoting for the program alone, then value escaping for every path.
 */
#include "shortcuts.h"

#include <string_view>

namespace kavrel {

std::string quoteExecArgument(std::string_view argument) {
  std::string out = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';  // a single % would start a field code
    out += c;
  }
  out += '"';
  return out;
}

std::string escapeEntryValue(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case ' ':  // readers drop blanks around a value
        // A lone space is both first and last and becomes `\s`; the one inside "a b" stays.
        out += (i == 0 || i + 1 == value.size()) ? "\\s" : " ";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string desktopEntryText(std::string_view program, std::string_view folder, std::string_view icon) {
  std::string out = "[Desktop Entry]\nType=Application\nName=Kavrel Poultry Farm\n";
  // Quoting comes first because a reader undoes the layers in reverse: `$` turns into `\$`, then
  // `\\$` in the file.
  out += "Exec=" + escapeEntryValue(quoteExecArgument(program)) + "\n";
  out += "Path=" + escapeEntryValue(folder) + "\n";
  out += "Icon=" + escapeEntryValue(icon) + "\n";
  out += "Terminal=false\nCategories=Office;\n";
  return out;
}

}  // namespace kavrel
