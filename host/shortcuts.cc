#include "shortcuts.h"

#include <string_view>

namespace kavrel {
namespace {

constexpr std::string_view kScriptTemplate =
    "$ws=New-Object -ComObject WScript.Shell; $p='%s'; $i='%s'; "
    "$d=[Environment]::GetFolderPath('Desktop'); "
    "$s=$ws.CreateShortcut((Join-Path $d 'Kavrel Poultry Farm.lnk')); "
    "$s.TargetPath=$p; $s.WorkingDirectory=(Split-Path $p); $s.IconLocation=$i; $s.Save(); "
    "$m=Join-Path $env:APPDATA 'Microsoft\\Windows\\Start Menu\\Programs\\Trevano'; "
    "New-Item -ItemType Directory -Force -Path $m | Out-Null; "
    "$s=$ws.CreateShortcut((Join-Path $m 'Kavrel Poultry Farm.lnk')); "
    "$s.TargetPath=$p; $s.WorkingDirectory=(Split-Path $p); $s.IconLocation=$i; $s.Save()";

// The length in bytes of the single quote that starts at text[i], or 0. PowerShell also ends a
// single-quoted string on the typographic ones, U+2018 to U+201B (UTF-8 E2 80 98 to E2 80 9B), so a
// folder named O’Brien needs its quote doubled as much as O'Brien.
std::size_t singleQuoteAt(std::string_view text, std::size_t i) {
  if (text[i] == '\'') return 1;
  if (text.substr(i, 2) != "\xE2\x80" || i + 2 >= text.size()) return 0;
  auto last = static_cast<unsigned char>(text[i + 2]);
  return last >= 0x98 && last <= 0x9B ? 3 : 0;
}

}  // namespace

std::string doubleSingleQuotes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t n = singleQuoteAt(text, i);
    out += text.substr(i, n ? n : 1);
    if (n) {
      out += text.substr(i, n);
      i += n - 1;
    }
  }
  return out;
}

std::string shortcutScript(std::string_view program, std::string_view icon) {
  std::string out;
  std::string_view rest = kScriptTemplate;
  for (std::string_view value : {doubleSingleQuotes(program), doubleSingleQuotes(icon)}) {
    std::size_t at = rest.find("%s");
    out += rest.substr(0, at);
    out += value;
    rest.remove_prefix(at + 2);
  }
  out += rest;
  return out;
}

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
  out += "Exec=" + escapeEntryValue(quoteExecArgument(program)) + "\n";
  out += "Path=" + escapeEntryValue(folder) + "\n";
  out += "Icon=" + escapeEntryValue(icon) + "\n";
  out += "Terminal=false\nCategories=Office;\n";
  return out;
}

}  // namespace kavrel
