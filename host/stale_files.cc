#include "stale_files.h"

#include "document_store.h"

namespace kavrel {

void removeStaleTemporaries(Platform& os, std::initializer_list<std::string_view> documents) {
  fs::path folder = localRoot(os) / "data";
  for (std::string_view document : documents) {
    fs::path temp = folder / pathFromUtf8(document);
    temp += ".tmp";
    if (os.exists(temp)) os.removeFile(temp);
  }
}

}  // namespace kavrel
