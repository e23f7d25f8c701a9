#include "uninstall.h"

#include <string>

#include "atomic_write.h"
#include "installer.h"
#include "retry.h"
#include "uninstall_entry.h"

namespace kavrel {
namespace {

// Removes `path` when it is there, trying again for `limit` while another process still holds it.
void removeWhenFree(Platform& os, const fs::path& path, std::chrono::milliseconds limit) {
  retryFor(os, limit, kPollStep, [&] { return !os.exists(path) || os.removeFile(path).isOk(); });
}

}  // namespace

int uninstallProgram(Platform& os, PortHolder& holder) {
  std::optional<Version> serving;
  if (holder.oursServing(&serving) && holder.stepDown()) holder.waitUntilFree(kStepDownLimit);

  fs::path installPath = installedProgramPath(os);
  if (os.kind() == Platform::Kind::kWindows && runningIsInstalledProgram(os) &&
      os.startVanishingCopy({std::string(kUninstallSwitch), std::string(kQuietSwitch)}).isOk())
    return 0;  // the copy removes this program once it has ended

  // The program this copy was started from may still be ending: its file goes once it lets go.
  removeWhenFree(os, installPath, kOldProgramLimit);
  removeWhenFree(os, temporaryFor(installPath), {});
  fs::path folder = installPath.parent_path();
  for (std::string_view icon : {"poultry-app.ico", "poultry-app.png"}) removeWhenFree(os, folder / icon, {});
  for (const fs::path& shortcut : shortcutFiles(os)) removeWhenFree(os, shortcut, {});
  // Only when empty: a shortcut the user put there beside ours stays, and so does its folder.
  if (auto menu = ownMenuFolder(os); menu && os.exists(*menu)) os.removeEmptyFolder(*menu).ignoreError();
  removeUninstallEntry(os).ignoreError();  // a missing entry is no failure; a refused one cannot be helped here
  return 0;
}

}  // namespace kavrel
