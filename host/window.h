#pragma once

#include <string>
#include <vector>

#include "address.h"
#include "platform/platform.h"

namespace kavrel {

// One way to open the client: a program and its arguments.
struct Launch {
  fs::path program;
  std::vector<std::string> args;
};

// The arguments of an app-mode browser window on `address` (the client's by default).
std::vector<std::string> appWindowArgs(const std::string& address = appAddress());

// Windows: Edge in the 32-bit and 64-bit program folders and under LOCALAPPDATA, then Chrome in the
// 64-bit and 32-bit program folders; candidates whose variable is unset or empty are skipped. The
// first that exists is started in app mode, else the system folder's rundll32 opens the address in the
// default browser.
Launch windowsLaunch(Platform& os, const std::string& address = appAddress());

// Elsewhere: the first Edge, Chrome or Chromium found through PATH, in app mode, else xdg-open with
// the address.
Launch posixLaunch(Platform& os, const std::string& address = appAddress());

// Opens `address` (the client's by default) in a browser window and returns at once. Nothing is
// reported: when no browser can be started, no window opens.
void openApp(Platform& os, const std::string& address = appAddress());

}  // namespace kavrel
