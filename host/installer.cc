#include "installer.h"

namespace kavrel {

// Installation is not built yet: every copy serves from where it runs.
InstallResult installSelf(Platform&) { return {{}, Status::invalid("installation is not available")}; }

void startInstalled(Platform&, const fs::path&) {}

bool samePathIgnoringCase(const fs::path& a, const fs::path& b) { return a == b; }

}  // namespace kavrel
