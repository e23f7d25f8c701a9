#include "stale_files.h"

#include "atomic_write.h"
#include "folders.h"

namespace kavrel {

void removeStaleTemporaries(Platform& os, std::initializer_list<std::string_view> documents) {
  fs::path folder = dataFolder(os);
  for (std::string_view document : documents) {
    fs::path temp = temporaryFor(folder / pathFromUtf8(document));
    if (os.exists(temp)) os.removeFile(temp).ignoreError();  // else the next write of it removes it first
  }
}

}  // namespace kavrel
