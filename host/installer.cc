#include "installer.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "asset_bundle.h"
#include "atomic_write.h"
#include "file_io.h"
#include "folders.h"
#include "shortcuts.h"
#include "uninstall_entry.h"

namespace kavrel {
namespace {

enum class ShortcutKind {
  kWindowsLinks,    // Shell shortcuts (.lnk) on the Desktop and in the Start menu
  kDesktopEntries,  // freedesktop .desktop files on the Desktop and in the applications menu
};

// How a desktop takes the program in: what the installed executable is called and what points at it.
struct DesktopStyle {
  std::string_view executableName;
  ShortcutKind shortcuts;
  std::string_view shortcutExtension;
};

constexpr DesktopStyle kWindowsDesktop{"KavrelPoultryFarm.exe", ShortcutKind::kWindowsLinks, ".lnk"};
constexpr DesktopStyle kFreedesktop{"KavrelPoultryFarm", ShortcutKind::kDesktopEntries, ".desktop"};

const DesktopStyle& desktopStyle(Platform::Kind kind) {
  return kind == Platform::Kind::kWindows ? kWindowsDesktop : kFreedesktop;
}

constexpr std::string_view kShortcutName = "Kavrel Poultry Farm";

// The installed program stays startable by its owner and the desktop.
constexpr Placement kProgramPlacement{0755};

// The two folders that hold a shortcut: the user's Desktop and the program's place in the menu (the
// Start menu's folder "Trevano" under the roaming application-data folder; the applications menu
// elsewhere). A folder this system does not name is left out.
struct ShortcutFolders {
  std::optional<fs::path> desktop;
  std::optional<fs::path> menu;
};

ShortcutFolders shortcutFolders(Platform& os) {
  if (desktopStyle(os.kind()).shortcuts == ShortcutKind::kDesktopEntries) {
    auto applications = xdgBaseFolder(os, "XDG_DATA_HOME", ".local/share");
    if (applications) *applications /= "applications";
    return {xdgUserFolder(os, "XDG_DESKTOP_DIR", "Desktop"), applications};
  }
  std::optional<fs::path> menu;
  if (auto appData = os.env("APPDATA"); appData && pathFromUtf8(*appData).is_absolute())
    menu = pathFromUtf8(*appData) / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Trevano";
  return {os.knownDesktopFolder(), menu};
}

std::string shortcutFileName(Platform& os) {
  return std::string(kShortcutName) + std::string(desktopStyle(os.kind()).shortcutExtension);
}

// The folders to place shortcuts in now: the Desktop only when it exists (a shortcut never makes one),
// the menu's folder made when missing.
std::vector<fs::path> foldersToPlaceIn(Platform& os, unsigned menuMode) {
  ShortcutFolders where = shortcutFolders(os);
  std::vector<fs::path> out;
  if (where.desktop && os.exists(*where.desktop)) out.push_back(*where.desktop);
  if (where.menu && os.createFolders(*where.menu, menuMode).isOk()) out.push_back(*where.menu);
  return out;
}

// Places the freedesktop entries. Both are executable, as desktops ask of a launcher.
void writeDesktopEntries(Platform& os, const fs::path& installPath, const fs::path& icon) {
  std::string text =
      desktopEntryText(utf8FromPath(installPath), utf8FromPath(installPath.parent_path()), utf8FromPath(icon));
  for (const fs::path& folder : foldersToPlaceIn(os, 0700)) {
    fs::path entry = folder / shortcutFileName(os);
    // A launcher that cannot be made executable is still there; a desktop asks before running it.
    if (atomicWrite(os, entry, text).isOk()) os.setMode(entry, 0755).ignoreError();
  }
}

// Saves the Shell shortcuts in this process through the Shell's own interface: no console window, and
// nothing to wait for but the two files. No arguments; the install folder is the working folder.
void saveShellLinks(Platform& os, const fs::path& installPath, const fs::path& icon) {
  // A shortcut that cannot be saved leaves the program installed and running; the next install places it.
  for (const fs::path& folder : foldersToPlaceIn(os, 0755))
    os.createShellLink({folder / shortcutFileName(os), installPath, installPath.parent_path(), icon}).ignoreError();
}

// The bundle file `name` written to `target`; a failure only means the shortcut shows no picture.
void writeBundleFile(Platform& os, std::string_view name, const fs::path& target) {
  if (auto bytes = readBundleFile(name)) atomicWrite(os, target, *bytes).ignoreError();
}

// localRoot resolved against the working directory, so that it compares with the running path and
// the shortcuts get absolute paths even when no base folder is known.
fs::path installFolder(Platform& os) {
  fs::path root = localRoot(os);
  std::error_code ec;
  fs::path absolute = fs::absolute(root, ec);
  return (ec ? root : absolute).lexically_normal();
}

}  // namespace

fs::path installedProgramPath(Platform& os) { return installFolder(os) / desktopStyle(os.kind()).executableName; }

// The running executable's path, absolute and clean.
static Status runningProgram(Platform& os, fs::path* out) {
  fs::path running;
  if (Status s = os.executablePath(&running); !s.isOk()) return s;
  std::error_code ec;
  *out = fs::absolute(running, ec).lexically_normal();
  if (ec) return Status::ioError(utf8FromPath(running) + ": " + ec.message());
  return Status::ok();
}

bool runningIsInstalledProgram(Platform& os) {
  fs::path running;
  return runningProgram(os, &running).isOk() && os.samePathIgnoringCase(running, installedProgramPath(os));
}

InstallResult installSelf(Platform& os, std::chrono::milliseconds waitForOldCopy) {
  fs::path running;
  if (Status s = runningProgram(os, &running); !s.isOk()) return {{}, s};

  fs::path installPath = installedProgramPath(os);
  fs::path folder = installPath.parent_path();
  if (os.samePathIgnoringCase(running, installPath)) return {installPath, Status::ok(), true};

  if (Status s = os.createFolders(folder, 0755); !s.isOk()) return {{}, s};
  // Through a temporary file that one rename puts in place: the old copy stays whole until then, and a
  // failure leaves nothing behind. Only the bytes travel: a system copy would also carry the download's
  // marks (Windows' Zone.Identifier stream, a read-only attribute) over to the installed copy.
  Placement placement = kProgramPlacement;
  placement.busyFor = waitForOldCopy;
  if (Status s = atomicCopy(os, running, installPath, placement); !s.isOk()) return {{}, s};

  createShortcuts(os, installPath);
  writeUninstallEntry(os, installPath).ignoreError();  // an update rewrites it; without it the program still runs
  return {installPath, Status::ok()};
}

fs::path installIcon(Platform& os) {
  fs::path folder = installFolder(os);
  writeBundleFile(os, "assets/poultry-app.ico", folder / "poultry-app.ico");
  if (desktopStyle(os.kind()).shortcuts == ShortcutKind::kWindowsLinks) return folder / "poultry-app.ico";
  fs::path png = folder / "poultry-app.png";
  writeBundleFile(os, "assets/brand-icon-512.png", png);
  return png;
}

void createShortcuts(Platform& os, const fs::path& installPath) {
  fs::path icon = installIcon(os);
  switch (desktopStyle(os.kind()).shortcuts) {
    case ShortcutKind::kWindowsLinks:
      saveShellLinks(os, installPath, icon);
      break;
    case ShortcutKind::kDesktopEntries:
      writeDesktopEntries(os, installPath, icon);
      break;
  }
}

std::vector<fs::path> shortcutFiles(Platform& os) {
  ShortcutFolders where = shortcutFolders(os);
  std::vector<fs::path> out;
  for (const auto& folder : {where.desktop, where.menu})
    if (folder) out.push_back(*folder / shortcutFileName(os));
  return out;
}

std::optional<fs::path> ownMenuFolder(Platform& os) {
  if (desktopStyle(os.kind()).shortcuts != ShortcutKind::kWindowsLinks) return std::nullopt;
  return shortcutFolders(os).menu;
}

void startInstalled(Platform& os, const fs::path& installPath) {
  // Not looked at: the copy is installed and its shortcuts made, which start it as well.
  os.startProgram(installPath, {"--run"}, installPath.parent_path(), false).ignoreError();
}

}  // namespace kavrel
