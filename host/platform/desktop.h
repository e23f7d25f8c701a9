#pragma once

#include <filesystem>
#include <string_view>

#include "platform.h"

namespace kavrel {

namespace fs = std::filesystem;

enum class ShortcutKind {
  kWindowsLinks,    // .lnk files made by PowerShell on the Desktop and in the Start menu
  kDesktopEntries,  // freedesktop .desktop files on the Desktop and in the applications menu
};

// How a desktop takes the program in: what the installed executable is called and what points at it.
struct DesktopStyle {
  std::string_view executableName;
  ShortcutKind shortcuts;
};

inline constexpr DesktopStyle kWindowsDesktop{"KavrelPoultryFarm.exe", ShortcutKind::kWindowsLinks};
inline constexpr DesktopStyle kFreedesktop{"KavrelPoultryFarm", ShortcutKind::kDesktopEntries};

inline const DesktopStyle& desktopStyle(Platform::Kind kind) {
  return kind == Platform::Kind::kWindows ? kWindowsDesktop : kFreedesktop;
}

// True when both paths are the same text, letters compared without regard to case the way this
// operating system's file names are (all of Unicode on Windows, ASCII letters elsewhere).
bool sameTextIgnoringCase(const fs::path& a, const fs::path& b);

}  // namespace kavrel
