/*
 * Checks the text that desktopEntryText writes for a Linux desktop entry. Each program path is
 * tested from two sides: the Exec value must match the expected bytes, and readExecProgram must
 * turn it back into the same path. lineOf cuts the value of one key out of the entry.
 */
#include "shortcuts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace kavrel {
namespace {

// Reads an Exec value back the way a desktop does: string escapes first, then the double-quoted
// argument with its backslash escapes and %% for a literal percent.
std::optional<std::string> readExecProgram(std::string_view value) {
  std::string unescaped;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      unescaped += value[i];
      continue;
    }
    if (++i == value.size()) return std::nullopt;
    switch (value[i]) {
      case '\\':
        unescaped += '\\';
        break;
      case 'n':
        unescaped += '\n';
        break;
      case 't':
        unescaped += '\t';
        break;
      case 'r':
        unescaped += '\r';
        break;
      case 's':
        unescaped += ' ';
        break;
      default:
        return std::nullopt;
    }
  }
  if (unescaped.size() < 2 || unescaped.front() != '"' || unescaped.back() != '"') return std::nullopt;
  std::string program;
  for (std::size_t i = 1; i + 1 < unescaped.size(); ++i) {
    char c = unescaped[i];
    if (c == '"' || c == '`' || c == '$') return std::nullopt;  // must have been escaped
    if (c == '\\') {
      // The loop stops before the last character, so this index stays in range. If the backslash
      // stands right before the closing quote, the index lands on that quote and the value is
      // refused.
      c = unescaped[++i];
      if (i + 1 >= unescaped.size() || (c != '"' && c != '`' && c != '$' && c != '\\')) return std::nullopt;
    } else if (c == '%') {
      if (unescaped[++i] != '%') return std::nullopt;
    }
    program += c;
  }
  return program;
}

std::string lineOf(const std::string& entry, std::string_view key) {
  // The newline ties the match to the start of a line, so a longer key that merely ends in this
  // one is not taken for it. The 2 added below covers that newline and the equals sign.
  std::size_t at = entry.find("\n" + std::string(key) + "=");
  if (at == std::string::npos) return "";
  at += key.size() + 2;
  return entry.substr(at, entry.find('\n', at) - at);
}

TEST(DesktopEntry, ExecStartsTheProgramWhateverItsPathHolds) {
  struct Case {
    std::string_view program;
    std::string_view exec;  // as written in the file
  };
  // Two layers of escaping add up. A quote becomes \" for the argument, then \\" for the string. A
  // backslash becomes two, then four. A line break needs only the string layer, so it has a single
  // backslash.
  static constexpr Case kCases[] = {
      {"/home/rana/KavrelPoultryFarm", R"("/home/rana/KavrelPoultryFarm")"},
      {"/home/My Farm/KavrelPoultryFarm", R"("/home/My Farm/KavrelPoultryFarm")"},
      {R"(/home/a"b/K)", R"("/home/a\\"b/K")"},
      {R"(/home/a\b/K)", R"("/home/a\\\\b/K")"},
      {"/home/$USER/K", R"("/home/\\$USER/K")"},
      {"/home/`id`/K", R"("/home/\\`id\\`/K")"},
      {"/home/100%/K", R"("/home/100%%/K")"},
      {"/home/o'brien/K", R"("/home/o'brien/K")"},
      {"/home/a\nb/K", R"("/home/a\nb/K")"},
      {"/home/রানা/K", R"("/home/রানা/K")"},
  };
  for (const Case& c : kCases) {
    std::string entry = desktopEntryText(c.program, "/folder", "/folder/poultry-app.png");
    std::string exec = lineOf(entry, "Exec");
    EXPECT_EQ(c.exec, exec) << c.program;
    EXPECT_EQ(std::optional<std::string>(c.program), readExecProgram(exec)) << c.program;
  }
}

TEST(DesktopEntry, ListsTheLauncherKeys) {
  std::string entry = desktopEntryText("/opt/x/K", R"(/opt/x\y)", " /icon ");
  EXPECT_TRUE(entry.starts_with("[Desktop Entry]\n")) << entry;
  EXPECT_TRUE(entry.ends_with("\n")) << entry;
  EXPECT_EQ("Application", lineOf(entry, "Type"));
  EXPECT_EQ("Kavrel Poultry Farm", lineOf(entry, "Name"));
  // Path is a plain string, not a quoted argument, so its backslash is doubled once, not twice.
  EXPECT_EQ(R"(/opt/x\\y)", lineOf(entry, "Path"));
  EXPECT_EQ(R"(\s/icon\s)", lineOf(entry, "Icon"));  // blanks at the ends would be trimmed away
  EXPECT_EQ("Office;", lineOf(entry, "Categories"));
}

}  // namespace
}  // namespace kavrel
