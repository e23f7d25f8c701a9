#pragma once

// A fresh folder on the real disk for one test, removed with everything in it afterwards.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kavrel {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kavrel-test-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path, ec);
  }

  static std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Permission bits, following links; 0 when there is no such file.
  static unsigned modeOf(const std::filesystem::path& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  std::filesystem::path path;  // empty when the folder could not be made
};

// A file that a planted link points at: it must come through every write untouched.
struct Victim {
  explicit Victim(const std::filesystem::path& at) : path(at) {
    std::ofstream(path, std::ios::binary) << kBytes;
    ::chmod(path.c_str(), 0644);
  }
  // Places a symbolic link to the victim at `link`.
  void plantAt(const std::filesystem::path& link) const { std::filesystem::create_symlink(path, link); }
  bool untouched() const { return TempFolder::slurp(path) == kBytes && TempFolder::modeOf(path) == 0644; }

  static constexpr const char* kBytes = "the user's own file";
  std::filesystem::path path;
};

}  // namespace kavrel
