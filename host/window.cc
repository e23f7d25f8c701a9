#include "window.h"

#include <optional>
#include <string_view>

#include "platform/search_path.h"

namespace kavrel {

namespace {

struct Candidate {
  const char* variable;
  const char* vendor;
  const char* product;
  const char* exe;
};

constexpr Candidate kWindowsCandidates[] = {
    {"ProgramFiles(x86)", "Microsoft", "Edge", "msedge.exe"}, {"ProgramFiles", "Microsoft", "Edge", "msedge.exe"},
    {"LOCALAPPDATA", "Microsoft", "Edge", "msedge.exe"},      {"ProgramFiles", "Google", "Chrome", "chrome.exe"},
    {"ProgramFiles(x86)", "Google", "Chrome", "chrome.exe"},
};

constexpr const char* kPosixBrowsers[] = {
    "microsoft-edge", "microsoft-edge-stable", "google-chrome", "google-chrome-stable", "chromium", "chromium-browser"};

}  // namespace

std::vector<std::string> appWindowArgs(const std::string& address) {
  return {"--app=" + address, "--window-size=1280,780", "--window-position=90,60", "--no-first-run"};
}

Launch windowsLaunch(Platform& os, const std::string& address) {
  for (const Candidate& c : kWindowsCandidates) {
    std::optional<std::string> base = os.env(c.variable);
    if (!base || base->empty()) continue;  // a relative path would depend on the working folder
    fs::path exe = pathFromUtf8(*base) / c.vendor / c.product / "Application" / c.exe;
    if (os.exists(exe)) return {exe, appWindowArgs(address)};
  }
  // From the system folder by its full path: a rundll32.exe beside a downloaded copy must never run.
  fs::path rundll32 = os.systemFolder().value_or(fs::path()) / "rundll32.exe";
  return {rundll32, {"url.dll,FileProtocolHandler", address}};
}

Launch posixLaunch(Platform& os, const std::string& address) {
  std::string searchPath = os.env("PATH").value_or("");
  for (const char* name : kPosixBrowsers) {
    for (std::string_view dir : searchPathFolders(searchPath)) {
      fs::path exe = pathFromUtf8(dir) / name;
      if (os.exists(exe)) return {exe, appWindowArgs(address)};
    }
  }
  return {"xdg-open", {address}};
}

void openApp(Platform& os, const std::string& address) {
  Launch launch = os.kind() == Platform::Kind::kWindows ? windowsLaunch(os, address) : posixLaunch(os, address);
  // A failure to start is not reported: the host shows nothing of its own, and the page stays at its address.
  os.startProgram(launch.program, launch.args, {}, false).ignoreError();
}

}  // namespace kavrel
