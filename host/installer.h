#pragma once

#include <filesystem>

#include "platform/platform.h"
#include "status.h"

namespace kavrel {

struct InstallResult {
  fs::path installPath;  // empty when installation failed
  Status status;
};

// Installs the running executable into localRoot() unless it already is the installed copy.
InstallResult installSelf(Platform& os);

// Starts the installed copy with the single argument "--run", in its own folder, without waiting.
void startInstalled(Platform& os, const fs::path& installPath);

// True when both paths are the same text, ignoring case.
bool samePathIgnoringCase(const fs::path& a, const fs::path& b);

}  // namespace kavrel
