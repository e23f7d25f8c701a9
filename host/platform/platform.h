#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "../status.h"

namespace kavrel {

namespace fs = std::filesystem;

// A moment on the user's wall clock, to the minute.
struct LocalTime {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  int hour = 0;
  int minute = 0;
};

// A file found directly in a folder.
struct FileEntry {
  std::string name;  // UTF-8
  std::uint64_t bytes = 0;
};

// A Shell shortcut: the file it is saved as and what it starts.
struct ShellLink {
  fs::path file;  // the ".lnk" file; one already there is replaced
  fs::path target;
  fs::path workingFolder;
  fs::path icon;  // a file holding the icon; its first picture is shown
};

// One named value under a key of the user's registry: text (REG_SZ) or a number (REG_DWORD).
struct RegistryValue {
  using Data = std::variant<std::string, std::uint32_t>;
  std::string name;
  Data data;

  bool operator==(const RegistryValue&) const = default;
};

// A file being written piece by piece. Closing it without flushAndClose() leaves what was written
// unflushed.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual Status append(std::string_view bytes) = 0;
  // Flushes everything appended to the disk and closes the file; nothing may be appended afterwards.
  virtual Status flushAndClose() = 0;
};

// A file open for reading. It keeps the bytes it had when it was opened even when another file is
// renamed over its path meanwhile.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Reads up to out.size() bytes from `offset`; `*got` is 0 at the end of the file.
  virtual Status readAt(std::uint64_t offset, std::span<char> out, std::size_t* got) = 0;
};

// The one door to the operating system. Everything above it is portable and is tested against a
// fake. Paths are std::filesystem paths (wide on Windows, so folders with Bengali letters work);
// texts crossing this interface are UTF-8.
class Platform {
 public:
  virtual ~Platform() = default;

  // Absolute path of the running executable.
  virtual Status executablePath(fs::path* out) = 0;
  // The environment variable `name`, or nothing when it is unset.
  virtual std::optional<std::string> env(std::string_view name) = 0;

  // True when a file-status query on `path` succeeds.
  virtual bool exists(const fs::path& path) = 0;
  // Creates `path` and any missing parent with permission bits `mode` where the OS has them.
  virtual Status createFolders(const fs::path& path, unsigned mode) = 0;
  // Creates `path` as a new file (mode 0600 where modes exist) for writing piece by piece. Fails when
  // anything is there already, a link included: a link is never followed.
  virtual Status createNew(const fs::path& path, std::unique_ptr<WritableFile>* out) = 0;
  // Opens an existing file for reading in pieces, without keeping others from renaming over it or
  // deleting it. A missing file gives Status::notFound.
  virtual Status openForReading(const fs::path& path, std::unique_ptr<ReadableFile>* out) = 0;
  // Renames `from` over `to` in one step. On POSIX it also syncs the folder, so the rename survives a power cut.
  // Status::busy when another program holds `to` open for a moment (Windows only).
  virtual Status replace(const fs::path& from, const fs::path& to) = 0;
  virtual Status removeFile(const fs::path& path) = 0;
  // Removes the folder `path` only when it holds nothing; a folder with anything in it stays, and that is
  // an ioError.
  virtual Status removeEmptyFolder(const fs::path& path) = 0;
  // Sets the permission bits of an existing file where the OS has them; a no-op elsewhere.
  virtual Status setMode(const fs::path& path, unsigned mode) = 0;
  // Blocks the calling thread for `duration`.
  virtual void pause(std::chrono::milliseconds duration) = 0;

  // Starts `program` with `args` (not including the program itself) in `workingFolder` (empty: inherit).
  // On Windows `program` must be a full path: a bare name is refused, since Windows would look for it
  // in the running program's own folder first. Elsewhere a program named without a folder is looked up
  // through PATH, whose empty entries are skipped. With `wait` it returns
  // once the program has ended, and a non-zero exit status is an ioError. Without `wait` the program
  // is detached: nothing is left to reap.
  virtual Status startProgram(const fs::path& program, const std::vector<std::string>& args,
                              const fs::path& workingFolder, bool wait) = 0;

  // Starts a copy of the running executable, placed in the user's temporary folder, with `args` and
  // without waiting; the copy's file is deleted by the system once the copy has ended. For a program that
  // must remove its own file, which Windows refuses while it runs. Status::invalid where a running
  // program's file can simply be removed.
  virtual Status startVanishingCopy(const std::vector<std::string>& args) = 0;

  // True when both paths are the same text, letters compared without regard to case the way this
  // operating system's file names are (all of Unicode on Windows, ASCII letters elsewhere).
  virtual bool samePathIgnoringCase(const fs::path& a, const fs::path& b) = 0;

  // Which family of conventions this OS follows: where per-user data lives, how a browser is found.
  enum class Kind { kWindows, kPosix };
  virtual Kind kind() = 0;

  // The time now in the user's time zone.
  virtual LocalTime localTime() = 0;
  // The Documents folder that the system itself names for the user (wherever it was redirected), or
  // nothing when this OS keeps no such setting.
  virtual std::optional<fs::path> knownDocumentsFolder() = 0;
  // The folder of the operating system's own programs (Windows' System32), or nothing where programs
  // are found through the search path instead.
  virtual std::optional<fs::path> systemFolder() = 0;
  // The plain files directly in `folder` (no subfolders), in no particular order.
  virtual Status listFiles(const fs::path& folder, std::vector<FileEntry>* out) = 0;
  // Gives the existing file `target` the second name `link` (a hard link); fails when `link` exists or
  // the file system has no such links.
  virtual Status linkFile(const fs::path& target, const fs::path& link) = 0;
  // Fills `out` from the operating system's source of secure random bytes.
  virtual Status randomBytes(std::span<char> out) = 0;

  // The user's Desktop folder as the system names it (wherever it was redirected), or nothing when this
  // OS keeps no such setting.
  virtual std::optional<fs::path> knownDesktopFolder() = 0;
  // Saves a Shell shortcut through the system's own shortcut interface; Status::invalid where the OS
  // has none.
  virtual Status createShellLink(const ShellLink& link) = 0;
  // Sets `values` under `key`, a path below the current user's registry root (HKEY_CURRENT_USER),
  // creating the key when missing; values of the key not named stay. A no-op where the OS has no registry.
  virtual Status setUserRegistryValues(const std::string& key, const std::vector<RegistryValue>& values) = 0;
  // Deletes `key` below the current user's registry root with all its values; a key that is not there
  // is no failure. A no-op where the OS has no registry.
  virtual Status deleteUserRegistryKey(const std::string& key) = 0;
};

// Paths from and to UTF-8 text. On Windows paths are UTF-16 and converted by hand, so Bengali
// folder names survive whatever the process's code page is.
fs::path pathFromUtf8(std::string_view text);
std::string utf8FromPath(const fs::path& path);

// The real operating system.
Platform& systemPlatform();

}  // namespace kavrel
