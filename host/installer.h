#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/platform.h"
#include "status.h"

namespace kavrel {

struct InstallResult {
  fs::path installPath;  // empty when installation failed
  Status status;
  bool runningIsInstalled = false;  // the running executable is the installed copy (compared absolute, any case)
};

// Installs the running executable into localRoot() unless it already is the installed copy: copies it
// there through a temporary file put in place by one rename, then writes the icon, the shortcuts and the
// uninstall entry. A failure leaves the installed copy as it was, no temporary file and the shortcuts
// alone. An old copy that is still ending holds its file (Windows): the rename is tried again for
// `waitForOldCopy`.
InstallResult installSelf(Platform& os, std::chrono::milliseconds waitForOldCopy = std::chrono::seconds(1));

// Where the installed program lives: its file in localRoot(), absolute.
fs::path installedProgramPath(Platform& os);

// True when the running executable is the installed program (compared absolute, in any case).
bool runningIsInstalledProgram(Platform& os);

// Starts the installed copy with the single argument "--run", in its own folder, without waiting.
void startInstalled(Platform& os, const fs::path& installPath);

// Writes the bundle's icon into the install folder ("poultry-app.ico"; on a freedesktop system also
// "poultry-app.png", which desktops there can show) and gives the path the shortcuts use as their
// icon, whether or not the write succeeded.
fs::path installIcon(Platform& os);

// Writes the icon and points a Desktop shortcut and a menu shortcut at `installPath` (on Windows Shell
// shortcuts, on the Desktop and in the Start menu's folder "Trevano"). Reports nothing: a program
// without shortcuts still runs.
void createShortcuts(Platform& os, const fs::path& installPath);

// The files that createShortcuts places, whether or not they exist now: the Desktop's first, then the
// menu's. A folder this system does not name gives none.
std::vector<fs::path> shortcutFiles(Platform& os);

// The menu folder that createShortcuts makes for this program alone (the Start menu's "Trevano"), or
// nothing where the menu shortcut goes into a folder shared with other programs.
std::optional<fs::path> ownMenuFolder(Platform& os);

}  // namespace kavrel
