#pragma once

#include <string_view>
#include <vector>

namespace kavrel {

// The folders of a search path such as PATH ("/usr/local/bin:/usr/bin"), in order. Empty entries are
// skipped: they would mean the working folder, which is never trusted to hold a program.
inline std::vector<std::string_view> searchPathFolders(std::string_view searchPath, char separator = ':') {
  std::vector<std::string_view> folders;
  while (!searchPath.empty()) {
    std::size_t end = searchPath.find(separator);
    if (std::string_view folder = searchPath.substr(0, end); !folder.empty()) folders.push_back(folder);
    searchPath.remove_prefix(end == std::string_view::npos ? searchPath.size() : end + 1);
  }
  return folders;
}

}  // namespace kavrel
