#include "installer.h"

#include <optional>
#include <string>
#include <system_error>

#include "asset_bundle.h"
#include "atomic_write.h"
#include "file_io.h"
#include "folders.h"
#include "shortcuts.h"

namespace kavrel {
namespace {

enum class ShortcutKind {
  kWindowsLinks,    // .lnk files made by PowerShell on the Desktop and in the Start menu
  kDesktopEntries,  // freedesktop .desktop files on the Desktop and in the applications menu
};

// How a desktop takes the program in: what the installed executable is called and what points at it.
struct DesktopStyle {
  std::string_view executableName;
  ShortcutKind shortcuts;
};

constexpr DesktopStyle kWindowsDesktop{"KavrelPoultryFarm.exe", ShortcutKind::kWindowsLinks};
constexpr DesktopStyle kFreedesktop{"KavrelPoultryFarm", ShortcutKind::kDesktopEntries};

const DesktopStyle& desktopStyle(Platform::Kind kind) {
  return kind == Platform::Kind::kWindows ? kWindowsDesktop : kFreedesktop;
}

constexpr std::string_view kShortcutName = "Kavrel Poultry Farm";

// The installed program stays startable by its owner and the desktop.
constexpr Placement kProgramPlacement{0755};

// Places the freedesktop entries: on the Desktop when that folder exists, and in the applications
// menu, whose folder is made when missing. Both are executable, as desktops ask of a launcher.
void writeDesktopEntries(Platform& os, const fs::path& installPath, const fs::path& icon) {
  std::string text =
      desktopEntryText(utf8FromPath(installPath), utf8FromPath(installPath.parent_path()), utf8FromPath(icon));
  std::string fileName = std::string(kShortcutName) + ".desktop";

  std::optional<fs::path> desktop = xdgUserFolder(os, "XDG_DESKTOP_DIR", "Desktop");
  if (desktop && !os.exists(*desktop)) desktop.reset();
  auto applications = xdgBaseFolder(os, "XDG_DATA_HOME", ".local/share");
  if (applications) {
    *applications /= "applications";
    if (!os.createFolders(*applications, 0700).isOk()) applications.reset();
  }

  for (const auto& folder : {desktop, applications}) {
    if (!folder) continue;
    fs::path entry = *folder / fileName;
    if (atomicWrite(os, entry, text).isOk()) os.setMode(entry, 0755);
  }
}

void runShortcutScript(Platform& os, const fs::path& installPath, const fs::path& icon) {
  std::string script = shortcutScript(utf8FromPath(installPath), utf8FromPath(icon));
  // Waited for, so the shortcuts exist before the program is handed over; the outcome is not looked at.
  // From the system folder by its full path: a powershell.exe beside a downloaded copy must never run.
  fs::path powershell = os.systemFolder().value_or(fs::path()) / "WindowsPowerShell" / "v1.0" / "powershell.exe";
  os.startProgram(powershell, {"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command", script}, {}, true);
}

// The bundle file `name` written to `target`; a failure only means the shortcut shows no picture.
void writeBundleFile(Platform& os, std::string_view name, const fs::path& target) {
  if (auto bytes = readBundleFile(name)) atomicWrite(os, target, *bytes);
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

InstallResult installSelf(Platform& os) {
  fs::path running;
  if (Status s = os.executablePath(&running); !s.isOk()) return {{}, s};
  std::error_code ec;
  running = fs::absolute(running, ec).lexically_normal();
  if (ec) return {{}, Status::ioError(utf8FromPath(running) + ": " + ec.message())};

  fs::path folder = installFolder(os);
  fs::path installPath = folder / desktopStyle(os.kind()).executableName;
  if (os.samePathIgnoringCase(running, installPath)) return {installPath, Status::ok(), true};

  if (Status s = os.createFolders(folder, 0755); !s.isOk()) return {{}, s};
  // Through a temporary file that one rename puts in place: the old copy stays whole until then, and a
  // failure leaves nothing behind. Only the bytes travel: a system copy would also carry the download's
  // marks (Windows' Zone.Identifier stream, a read-only attribute) over to the installed copy.
  if (Status s = atomicCopy(os, running, installPath, kProgramPlacement); !s.isOk()) return {{}, s};

  createShortcuts(os, installPath);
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
      runShortcutScript(os, installPath, icon);
      break;
    case ShortcutKind::kDesktopEntries:
      writeDesktopEntries(os, installPath, icon);
      break;
  }
}

void startInstalled(Platform& os, const fs::path& installPath) {
  os.startProgram(installPath, {"--run"}, installPath.parent_path(), false);
}

}  // namespace kavrel
