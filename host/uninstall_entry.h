#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "status.h"

namespace kavrel {

// The program's entry in Windows' list of installed programs ("Apps & features"), kept per user below
// the current user's registry root. Its uninstall command runs the installed copy with --uninstall.
inline constexpr std::string_view kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KavrelPoultryFarm";

// The switch that the uninstall command gives, and the one its quiet form adds.
inline constexpr std::string_view kUninstallSwitch = "--uninstall";
inline constexpr std::string_view kQuietSwitch = "--quiet";

// The entry's values for the program of `version` installed at `installPath` (a Windows path) on `date`,
// taking `sizeKB` kilobytes.
std::vector<RegistryValue> uninstallEntryValues(const fs::path& installPath, std::string_view version,
                                                const LocalTime& date, std::uint32_t sizeKB);

// Writes the entry for the copy just installed at `installPath`, this executable's version, today's date
// and the size of the files in the install folder (the data folder not counted). Only on Windows:
// elsewhere it does nothing.
Status writeUninstallEntry(Platform& os, const fs::path& installPath);

// Removes the entry with all its values; an entry that is not there is no failure.
Status removeUninstallEntry(Platform& os);

}  // namespace kavrel
