/*
 * Checks which browser openApp starts and with what arguments, and that windowsCommandLine quotes
 * arguments correctly. Each browser test puts files on a fake platform, calls openApp and looks at
 * the one start it recorded. A browser that was found gets the app window arguments; the fallback
 * gets just the address. For the command line, splitWindowsCommandLine plays the receiving program
 * and must get back the arguments that went in.
 */
#include "window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "platform/windows_command_line.h"

namespace kavrel {
namespace {

const std::vector<std::string> kAppArgs = {"--app=http://127.0.0.1:17852/", "--window-size=1280,780",
                                           "--window-position=90,60", "--no-first-run"};

// Relative, so that the tests can join it to each of the folders where a browser may be installed.
const fs::path kEdge = fs::path("Microsoft") / "Edge" / "Application" / "msedge.exe";
const fs::path kChrome = fs::path("Google") / "Chrome" / "Application" / "chrome.exe";

// Gives each install root a short path of its own, so the chosen path tells which variable it came
// from.
struct WindowsOs : FakePlatform {
  WindowsOs() {
    osKind = Kind::kWindows;
    setEnv("ProgramFiles", "C:/PF");
    setEnv("ProgramFiles(x86)", "C:/PF86");
    setEnv("LOCALAPPDATA", "C:/U/AppData/Local");
    systemPrograms = "C:/Windows/System32";
  }
};

TEST(OpenApp, WindowsCandidates) {
  struct Case {
    const char* name;
    std::vector<fs::path> installed;
    fs::path chosen;  // empty: the default browser
  };
  // Edge wins over Chrome in each row that has both. The 32-bit folder comes first for Edge, but
  // the 64-bit one for Chrome. Where a row tests such an order, the files are added the other way
  // round, so the order of adding can't be what decides.
  const Case kCases[] = {
      {"Edge 32-bit wins over Chrome", {"C:/PF86" / kEdge, "C:/PF" / kChrome}, "C:/PF86" / kEdge},
      {"Edge 32-bit before Edge 64-bit", {"C:/PF" / kEdge, "C:/PF86" / kEdge}, "C:/PF86" / kEdge},
      {"Edge 64-bit", {"C:/PF" / kEdge, "C:/PF" / kChrome}, "C:/PF" / kEdge},
      {"per-user Edge", {"C:/U/AppData/Local" / kEdge, "C:/PF86" / kChrome}, "C:/U/AppData/Local" / kEdge},
      {"Chrome 64-bit only", {"C:/PF" / kChrome}, "C:/PF" / kChrome},
      {"Chrome 64-bit before 32-bit", {"C:/PF86" / kChrome, "C:/PF" / kChrome}, "C:/PF" / kChrome},
      {"Chrome 32-bit only", {"C:/PF86" / kChrome}, "C:/PF86" / kChrome},
      {"per-user Chrome is no candidate", {"C:/U/AppData/Local" / kChrome}, {}},
      {"nothing installed", {}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WindowsOs os;
    for (const fs::path& p : c.installed) os.addFile(p, "exe");
    openApp(os);
    // Must stop the row on failure, because the next line takes the first element.
    ASSERT_EQ(1u, os.started.size());
    const FakePlatform::Started& s = os.started[0];
    if (c.chosen.empty()) {
      EXPECT_EQ("C:/Windows/System32/rundll32.exe", s.program) << "never a rundll32 found by its name";
      EXPECT_EQ((std::vector<std::string>{"url.dll,FileProtocolHandler", "http://127.0.0.1:17852/"}), s.args);
    } else {
      EXPECT_EQ(c.chosen, s.program);
      EXPECT_EQ(kAppArgs, s.args);
    }
    // openApp may not wait for the browser, which can stay open for as long as the user likes.
    EXPECT_FALSE(s.wait);
  }
}

// The empty string stands for a variable that is set but empty, the other value for one that does
// not exist. An empty folder joined with kEdge is kEdge itself, a relative path.
TEST(OpenApp, WindowsSkipsCandidatesWithoutTheirVariable) {
  for (const char* unset : {"", "unset"}) {
    SCOPED_TRACE(unset);
    WindowsOs os;
    if (*unset) {
      os.envVars.erase("ProgramFiles(x86)");
    } else {
      os.setEnv("ProgramFiles(x86)", "");
    }
    // An Edge relative to the working folder must not be taken for the 32-bit one.
    os.addFile(kEdge, "exe");
    os.addFile("C:/PF" / kChrome, "exe");
    openApp(os);
    ASSERT_EQ(1u, os.started.size());
    EXPECT_EQ("C:/PF" / kChrome, os.started[0].program);
  }
}

TEST(OpenApp, PosixBrowsersThroughPath) {
  struct Case {
    const char* name;
    std::string path;
    std::vector<fs::path> installed;
    fs::path chosen;  // empty: xdg-open
  };
  // The search takes one name through all folders before it tries the next name:
  // google-chrome-stable in /b beats chromium-browser in /a. Folder order matters only for the
  // same name. Empty PATH entries are skipped, and the folders after them still count.
  const Case kCases[] = {
      {"Edge before Chrome and Chromium",
       "/usr/bin:/opt/bin",
       {"/usr/bin/chromium", "/usr/bin/google-chrome", "/opt/bin/microsoft-edge"},
       "/opt/bin/microsoft-edge"},
      {"names in order, whatever the folder order",
       "/a:/b",
       {"/a/chromium-browser", "/b/google-chrome-stable"},
       "/b/google-chrome-stable"},
      {"first folder wins for one name", "/a:/b", {"/a/chromium", "/b/chromium"}, "/a/chromium"},
      {"Edge stable", "/a", {"/a/microsoft-edge-stable", "/a/chromium"}, "/a/microsoft-edge-stable"},
      {"Chromium only", "/a::/b", {"/b/chromium"}, "/b/chromium"},
      {"empty entries are not the working folder", ":/a:", {"chromium"}, {}},
      {"not on PATH", "/a", {"/b/chromium"}, {}},
      {"no PATH", "", {"/usr/bin/chromium"}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakePlatform os;
    // The row without a path leaves PATH unset instead of setting it to nothing.
    if (!c.path.empty()) os.setEnv("PATH", c.path);
    for (const fs::path& p : c.installed) os.addFile(p, "exe");
    openApp(os);
    ASSERT_EQ(1u, os.started.size());
    const FakePlatform::Started& s = os.started[0];
    if (c.chosen.empty()) {
      EXPECT_EQ("xdg-open", s.program);
      EXPECT_EQ(std::vector<std::string>{"http://127.0.0.1:17852/"}, s.args);
    } else {
      EXPECT_EQ(c.chosen, s.program);
      EXPECT_EQ(kAppArgs, s.args);
    }
    EXPECT_FALSE(s.wait);
  }
}

TEST(OpenApp, AFailedStartTriesNothingElse) {
  for (Platform::Kind kind : {Platform::Kind::kWindows, Platform::Kind::kPosix}) {
    WindowsOs os;
    os.osKind = kind;
    // Together with the files below, this gives both system kinds a browser to find, so the failed
    // start is that of a real candidate.
    os.setEnv("PATH", "/bin");
    os.addFile("C:/PF86" / kEdge, "exe");
    os.addFile("/bin/chromium", "exe");
    os.failNext(Op::startProgram);
    openApp(os);  // returns quietly
    // The failed attempt is recorded as well, so a count of one means that neither another browser
    // nor the fallback was tried.
    EXPECT_EQ(1u, os.started.size());
  }
}

// Reads a command line back the way CommandLineToArgvW does (arguments after the program).
std::vector<std::string> splitWindowsCommandLine(std::string_view line) {
  std::size_t i = 0;
  if (line[i] == '"') {  // the program: up to the next quote, no escapes
    i = line.find('"', 1) + 1;
  } else {
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  }
  std::vector<std::string> args;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) return args;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      // Backslashes are counted first, because their meaning depends on whether a quote follows
      // the run.
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
      if (i < line.size() && line[i] == '"') {
        // Before a quote, each pair stands for one backslash, and an odd one left over makes the
        // quote literal. Three backslashes and a quote give one backslash and a quote character;
        // two give one backslash, and the quote opens or closes quoting.
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2) {
          arg += '"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';  // "" inside quotes stands for one quote
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        // With no quote behind them, backslashes stand for themselves, so \\server keeps both.
        arg.append(backslashes, '\\');
        // The run may have ended at a blank outside quotes or at the end of the line, so this is
        // checked again before a character is taken.
        if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg += line[i++];
      }
    }
    // Reached for a pair of quotes with nothing between them too, which is how an empty argument
    // survives.
    args.push_back(arg);
  }
}

TEST(WindowsCommandLine, ArgumentsSurviveTheRoundTrip) {
  // A path that has a blank and ends in a backslash is the hard case: the argument must be quoted,
  // and a single backslash before the closing quote would make that quote literal.
  const std::vector<std::string> kArgs = {
      "--app=http://127.0.0.1:17852/",
      "",
      "two words",
      "tab\there",
      R"(say "hi")",
      R"(C:\Program Files\)",
      R"(C:\path\)",
      R"(\\server\share)",
      R"(a\\"b)",
      R"(\")",
      R"(\\)",
      "\"",
      "\"\"",
      "ঘর ও খামার",
      "-Command \"& { $s = 'x' }\"",
  };
  for (const std::string& a : kArgs) {
    SCOPED_TRACE(a);
    EXPECT_EQ(std::vector<std::string>{a}, splitWindowsCommandLine(windowsCommandLine("C:/x y/p.exe", {a})));
  }
  // All of them on one line show that no argument runs into the next, which the single ones above
  // can't.
  EXPECT_EQ(kArgs, splitWindowsCommandLine(windowsCommandLine("C:/x y/p.exe", kArgs)));
  EXPECT_EQ(R"("C:\Program Files\Edge\msedge.exe" --no-first-run "a b")",
            windowsCommandLine(R"(C:\Program Files\Edge\msedge.exe)", {"--no-first-run", "a b"}));
}

}  // namespace
}  // namespace kavrel
