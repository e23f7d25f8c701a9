#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "http_message.h"
#include "platform/platform.h"
#include "status.h"

namespace kavrel {

// The program's own folder, "Trevano/PoultryFarm" under the per-user data folder (LOCALAPPDATA;
// when that is unset or empty, USERPROFILE on Windows, XDG_DATA_HOME or ~/.local/share elsewhere;
// with none of them, relative to the working folder). Creates nothing.
fs::path localRoot(Platform& os);

// The path of `file` in the data folder, which is created first (mode 0700). A failure to create
// it is left to the read or write that follows.
fs::path dataPath(Platform& os, std::string_view file);

// Called with the target just before a write renames its new content over it, while no other write of
// that target can run. It must be quick and must not fail the write.
using BeforeReplace = std::function<void(const fs::path& target)>;

// Replaces `target` with `bytes` through target + ".tmp", written and flushed before one renaming
// step, so after a crash the target holds the old bytes or the new ones, never a mix. Creates the
// target's folder (mode 0700) when missing. Writes of one target path run one at a time.
Status atomicWrite(Platform& os, const fs::path& target, std::string_view bytes,
                   const BeforeReplace& beforeReplace = {});

// The HTTP handler of one JSON document kept in the data folder as `file`: GET reads it (null when
// missing or not valid JSON), POST replaces it with a body that is valid JSON, any other method is
// refused with 405. `beforeReplace` sees every save just before it takes the place of the stored file.
Handler jsonFileHandler(Platform& os, std::string file, BeforeReplace beforeReplace = {});

}  // namespace kavrel
