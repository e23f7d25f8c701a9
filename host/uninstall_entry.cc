/*
 * Builds the values of the installed-programs entry and hands them to the platform to store or
 * delete under one per-user key. Building takes the path, version, date and size as arguments and
 * calls no platform, while writing collects those inputs first and passes them on. Writing and
 * removing use the same key, so one undoes the other.
 */
#include "uninstall_entry.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "version.h"

namespace kavrel {

std::vector<RegistryValue> uninstallEntryValues(const fs::path& installPath, std::string_view version,
                                                const LocalTime& date, std::uint32_t sizeKB) {
  std::string program = utf8FromPath(installPath);
  // A Windows path holds no double quote, so quoting it is enough for the command line.
  std::string uninstall = "\"" + program + "\" " + std::string(kUninstallSwitch);
  char day[16];
  // The remainders bound each field so the text fits `day`: 2024, 3 and 7 give 20240307.
  std::snprintf(day, sizeof day, "%04d%02d%02d", date.year % 10000, date.month % 100, date.day % 100);
  return {
      {"DisplayName", std::string("Kavrel Poultry Farm")},
      {"DisplayVersion", std::string(version)},
      {"Publisher", std::string("Trevano")},
      {"DisplayIcon", program + ",0"},
      {"InstallLocation", utf8FromPath(installPath.parent_path())},
      {"EstimatedSize", sizeKB},
      {"InstallDate", std::string(day)},
      {"NoModify", std::uint32_t{1}},
      {"NoRepair", std::uint32_t{1}},
      {"UninstallString", uninstall},
      {"QuietUninstallString", uninstall + " " + std::string(kQuietSwitch)},
  };
}

Status writeUninstallEntry(Platform& os, const fs::path& installPath) {
  if (os.kind() != Platform::Kind::kWindows) return Status::ok();
  // The program's own files: the executable and its icon. The data folder is the farm's, not the program's.
  std::vector<FileEntry> files;
  std::uint64_t bytes = 0;
  // When the folder can't be listed the size stays 0 and the entry is still written.
  if (os.listFiles(installPath.parent_path(), &files).isOk())
    for (const FileEntry& f : files) bytes += f.bytes;
  // Rounds up, so 1 byte counts as 1 KB and 1025 bytes as 2; the cap keeps the cast from wrapping.
  auto sizeKB = static_cast<std::uint32_t>(std::min<std::uint64_t>((bytes + 1023) / 1024, UINT32_MAX));
  return os.setUserRegistryValues(std::string(kUninstallKey),
                                  uninstallEntryValues(installPath, programVersionText(), os.localTime(), sizeKB));
}

Status removeUninstallEntry(Platform& os) {
  if (os.kind() != Platform::Kind::kWindows) return Status::ok();
  return os.deleteUserRegistryKey(std::string(kUninstallKey));
}

}  // namespace kavrel
