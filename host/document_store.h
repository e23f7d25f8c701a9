#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "atomic_write.h"
#include "http_message.h"
#include "platform/platform.h"
#include "status.h"

namespace kavrel {

// The HTTP handler of one JSON document kept in the data folder as `file`: GET reads it (null when
// missing or not valid JSON), POST replaces it with a body that is valid JSON, any other method is
// refused with 405. Both stream: a save goes through the validator into the temporary file piece by
// piece, and a read is sent from the open file, so neither holds a whole document in memory.
// `beforeReplace` sees every save just before it takes the place of the stored file. Reads and saves name
// the version of the stored bytes as their ETag; a save whose If-Match names another is refused with 412.
Handler jsonFileHandler(Platform& os, std::string file, BeforeReplace beforeReplace = {});

}  // namespace kavrel
