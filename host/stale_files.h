#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/platform.h"

namespace kavrel {

// Removes the temporary file (name + ".tmp") that a write of each of `documents` in the data folder
// left behind when the program was ended in the middle of it. Only for the instance that holds the
// port: another instance may be filling those files. A file that cannot be removed is left alone;
// the next write of its document truncates it.
void removeStaleTemporaries(Platform& os, std::initializer_list<std::string_view> documents);

}  // namespace kavrel
