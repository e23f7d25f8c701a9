/*
 * Carries out file, program, environment and clock requests with POSIX and Linux system calls,
 * turning a failed call's errno into a Status. Callers share one object from systemPlatform(), and
 * the files it opens come back as objects that own their descriptors. A lasting save goes through
 * createNew, append, flushAndClose and then replace, which also syncs the folder. Starting a
 * program settles its path and arguments before fork, then learns through a pipe whether exec
 * worked. Requests with no counterpart here answer with an error, an empty optional or plain
 * success.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform.h"
#include "search_path.h"

namespace kavrel {

namespace {

// ENOENT alone becomes "not found"; other codes, ENOTDIR among them, become I/O errors.
Status posixError(const fs::path& what, int err) {
  std::string message = what.string() + ": " + std::strerror(err);
  if (err == ENOENT) return Status::notFound(message);
  return Status::ioError(message);
}

// Closes a descriptor on every way out of a scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Hands the descriptor to the caller, who must close it; at -1 the destructor leaves it alone.
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now and reports the outcome, which for a written file can carry a late write error.
  int close() {
    // The number is forgotten even on failure: Linux has freed it by then, and a second close
    // could hit a descriptor another thread just opened.
    int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

// write may take fewer bytes than offered, so the view shrinks by what was taken: 10 bytes with 4
// written leaves 6 for the next turn. After an error, part of the bytes may already be in the
// file.
Status writeAll(int fd, std::string_view bytes, const fs::path& path) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return posixError(path, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return Status::ok();
}

class PosixWritableFile : public WritableFile {
 public:
  PosixWritableFile(int fd, fs::path path) : fd_(fd), path_(std::move(path)) {}
  Status append(std::string_view bytes) override { return writeAll(fd_.get(), bytes, path_); }
  Status flushAndClose() override {
    // The sync needs the open descriptor, so it comes before the close. If it fails, the
    // destructor still closes the file.
    if (::fsync(fd_.get()) != 0) return posixError(path_, errno);
    if (fd_.close() != 0) return posixError(path_, errno);
    return Status::ok();
  }

 private:
  Fd fd_;
  fs::path path_;
};

// An open descriptor keeps the file's bytes when another file is renamed over its path.
class PosixReadableFile : public ReadableFile {
 public:
  PosixReadableFile(int fd, fs::path path) : fd_(fd), path_(std::move(path)) {}
  // pread takes its own offset and leaves the file position alone, so reads don't depend on each
  // other. `*got` may be less than asked, is 0 at the end of the file, and stays unset on an
  // error.
  Status readAt(std::uint64_t offset, std::span<char> out, std::size_t* got) override {
    while (true) {
      ssize_t n = ::pread(fd_.get(), out.data(), out.size(), static_cast<off_t>(offset));
      if (n >= 0) {
        *got = static_cast<std::size_t>(n);
        return Status::ok();
      }
      if (errno != EINTR) return posixError(path_, errno);  // a folder fails here with EISDIR
    }
  }

 private:
  Fd fd_;
  fs::path path_;
};

// A rename changes the folder, not the file, so the folder needs its own sync for the new name to
// outlast a power cut. A bare name like "a.txt" has an empty parent path, which stands for the
// current folder.
Status syncFolder(const fs::path& folder) {
  Fd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return posixError(folder, errno);
  if (::fsync(fd.get()) != 0) return posixError(folder, errno);
  return Status::ok();
}

// Finds `program` as given when it names a folder, else through PATH (empty entries skipped).
// Done before fork, because the child of a threaded process may only make async-signal-safe calls.
Status resolveProgram(const fs::path& program, std::string* out) {
  std::string name = program.string();
  // Made absolute because the child changes folder before exec: "bin/x" asked for in /a must stay
  // /a/bin/x. Whether it exists is left for exec to report.
  if (name.find('/') != std::string::npos) {
    *out = fs::absolute(program).string();
    return Status::ok();
  }
  const char* path = std::getenv("PATH");
  for (std::string_view dir : searchPathFolders(path ? path : "/usr/local/bin:/usr/bin:/bin")) {
    std::string candidate = std::string(dir) + "/" + name;
    struct stat st;
    // X_OK also holds for a folder that may be searched, so stat must confirm a regular file.
    if (::access(candidate.c_str(), X_OK) == 0 && ::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      *out = candidate;
      return Status::ok();
    }
  }
  return Status::notFound(name + ": not found on PATH");
}

// Runs in the child between fork and exec: async-signal-safe calls only. An errno that stops the
// exec goes back to the parent through `report`, which closes by itself when the exec succeeds.
[[noreturn]] void execChild(const char* file, char* const* argv, const char* folder, int report) {
  int err = 0;
  // A failed chdir skips the exec, so the program can't run in the wrong folder.
  if (folder && ::chdir(folder) != 0) {
    err = errno;
  } else {
    ::execv(file, argv);
    err = errno;
  }
  // An int is small enough for a pipe write to be atomic, so the parent reads all of it or none.
  // The _exit that follows skips exit handlers and stdio buffers copied from the parent.
  ssize_t ignored = ::write(report, &err, sizeof err);
  (void)ignored;
  ::_exit(127);
}

Status waitFor(pid_t pid, int* status) {
  while (::waitpid(pid, status, 0) < 0) {
    if (errno != EINTR) return Status::ioError(std::string("waitpid: ") + std::strerror(errno));
  }
  return Status::ok();
}

class PosixPlatform : public Platform {
 public:
  Status executablePath(fs::path* out) override {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return Status::ioError("/proc/self/exe: " + ec.message());
    *out = p;
    return Status::ok();
  }

  std::optional<std::string> env(std::string_view name) override {
    // The view may lack a terminating zero, hence the string. A variable set to nothing gives an
    // empty string, not nullopt.
    const char* v = std::getenv(std::string(name).c_str());
    if (!v) return std::nullopt;
    return std::string(v);
  }

  bool exists(const fs::path& path) override {
    // stat follows links, so a dangling link counts as missing, as does a path that may not be
    // searched.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
  }

  Status createFolders(const fs::path& path, unsigned mode) override {
    if (path.empty()) return Status::ok();
    fs::path partial;
    // Builds the path one element at a time: "/a/b/" tries "/", "/a" and "/a/b". The mode, less
    // the umask, applies just to folders made here.
    for (const fs::path& part : path.lexically_normal()) {
      partial /= part;
      if (part.empty()) continue;  // the empty element after a trailing separator
      if (::mkdir(partial.c_str(), static_cast<mode_t>(mode)) == 0) continue;
      int err = errno;
      struct stat st;
      // EEXIST is also what a plain file in the way gives, so stat tells the two apart; the file
      // case is reported as ENOTDIR.
      if (err == EEXIST && ::stat(partial.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
      return posixError(partial, err == EEXIST ? ENOTDIR : err);
    }
    return Status::ok();
  }

  Status createNew(const fs::path& path, std::unique_ptr<WritableFile>* out) override {
    // O_EXCL makes an existing file an error instead of overwriting it. The local Fd closes the
    // descriptor if fchmod fails, until release() passes it to the file object.
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) return posixError(path, errno);
    if (::fchmod(fd.get(), 0600) != 0) return posixError(path, errno);  // whatever the umask took away
    *out = std::make_unique<PosixWritableFile>(fd.release(), path);
    return Status::ok();
  }

  Status openForReading(const fs::path& path, std::unique_ptr<ReadableFile>* out) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return posixError(path, errno);
    *out = std::make_unique<PosixReadableFile>(fd, path);
    return Status::ok();
  }

  Status replace(const fs::path& from, const fs::path& to) override {
    // Readers of `to` find either the old file or the new one. An error from the folder sync comes
    // after the rename took effect, so failure doesn't prove the old file is still there.
    if (::rename(from.c_str(), to.c_str()) != 0) return posixError(to, errno);
    return syncFolder(to.parent_path());
  }

  Status removeFile(const fs::path& path) override {
    if (::unlink(path.c_str()) != 0) return posixError(path, errno);
    return Status::ok();
  }

  Status removeEmptyFolder(const fs::path& path) override {
    if (::rmdir(path.c_str()) != 0) return posixError(path, errno);
    return Status::ok();
  }

  Status setMode(const fs::path& path, unsigned mode) override {
    if (::chmod(path.c_str(), static_cast<mode_t>(mode)) != 0) return posixError(path, errno);
    return Status::ok();
  }

  void pause(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }

  Status startProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& workingFolder,
                      bool wait) override {
    std::string file;
    if (Status s = resolveProgram(program, &file); !s.isOk()) return s;
    std::vector<std::string> strings;
    strings.push_back(program.string());
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers reach into `strings`, which must not grow or change from here on. Program
    // "ls" with "-l" gives "ls", "-l", null; argv[0] stays as the caller wrote it, while `file`
    // holds the resolved path.
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::string folder = workingFolder.string();
    const char* folderArg = folder.empty() ? nullptr : folder.c_str();

    int pipeFds[2];
    // Close-on-exec is what makes a successful exec visible: the write end vanishes and the parent
    // reads end of file.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return posixError("pipe", errno);
    Fd readEnd(pipeFds[0]), writeEnd(pipeFds[1]);

    pid_t pid = ::fork();
    if (pid < 0) return posixError("fork", errno);
    if (pid == 0) {
      if (wait) execChild(file.c_str(), argv.data(), folderArg, writeEnd.get());
      // Not waiting: fork once more and let the middle process end at once, so the program is
      // adopted by init and never becomes our zombie.
      pid_t grandchild = ::fork();
      if (grandchild < 0) {
        int err = errno;
        ssize_t ignored = ::write(writeEnd.get(), &err, sizeof err);
        (void)ignored;
        ::_exit(127);
      }
      if (grandchild == 0) execChild(file.c_str(), argv.data(), folderArg, writeEnd.get());
      ::_exit(0);
    }
    // The parent's own copy must go first, or the read below would never see end of file.
    writeEnd.close();

    int err = 0;
    ssize_t n;
    // Zero bytes mean the exec went through; a whole int is the errno that stopped it. This waits
    // for the exec, not for the program to end.
    do {
      n = ::read(readEnd.get(), &err, sizeof err);
    } while (n < 0 && errno == EINTR);

    int status = 0;
    // Reaped before `n` is looked at, so a failed start leaves no zombie either.
    Status reaped = waitFor(pid, &status);  // the program itself, or the middle process
    if (n == static_cast<ssize_t>(sizeof err)) return posixError(program, err);
    if (!reaped.isOk()) return reaped;
    if (wait && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      // A signal is reported the way shells do it: SIGKILL, 9, gives 137.
      int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return Status::ioError(program.string() + ": exit status " + std::to_string(code));
    }
    return Status::ok();
  }

  Status startVanishingCopy(const std::vector<std::string>&) override {
    return Status::invalid("a running program's file can be removed here");
  }

  bool samePathIgnoringCase(const fs::path& a, const fs::path& b) override {
    // Folds ASCII letters alone: 'A', 65, becomes 97, while bytes of accented letters must match
    // exactly. The text is compared as it stands, so "a/b" and "a//b" differ.
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return std::ranges::equal(a.native(), b.native(), [&](char x, char y) { return lower(x) == lower(y); });
  }

  Kind kind() override { return Kind::kPosix; }

  LocalTime localTime() override {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
  }

  std::optional<fs::path> knownDocumentsFolder() override { return std::nullopt; }

  std::optional<fs::path> systemFolder() override { return std::nullopt; }

  Status listFiles(const fs::path& folder, std::vector<FileEntry>* out) override {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return posixError(folder, errno);
    std::vector<FileEntry> entries;
    while (dirent* e = ::readdir(dir)) {
      struct stat st;
      // Links are not followed, so they are left out along with folders, "." and "..". A file
      // deleted since readdir is skipped too.
      if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
      entries.push_back({e->d_name, static_cast<std::uint64_t>(st.st_size)});
    }
    ::closedir(dir);
    *out = std::move(entries);
    return Status::ok();
  }

  Status linkFile(const fs::path& target, const fs::path& link) override {
    // Both names then share one file. An existing `link`, or one on another file system, is an
    // error.
    if (::link(target.c_str(), link.c_str()) != 0) return posixError(link, errno);
    return Status::ok();
  }

  Status randomBytes(std::span<char> out) override {
    for (std::size_t done = 0; done < out.size();) {
      // One call may fill just part of a large buffer, so the loop goes on from `done`. Flag 0
      // waits until the kernel's generator is seeded.
      ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Status::ioError(std::string("getrandom: ") + std::strerror(errno));
      done += static_cast<std::size_t>(n);
    }
    return Status::ok();
  }

  std::optional<fs::path> knownDesktopFolder() override { return std::nullopt; }

  Status createShellLink(const ShellLink& link) override {
    return Status::invalid(link.file.string() + ": no Shell shortcuts here");
  }

  Status setUserRegistryValues(const std::string&, const std::vector<RegistryValue>&) override { return Status::ok(); }

  Status deleteUserRegistryKey(const std::string&) override { return Status::ok(); }
};

}  // namespace

// Paths are plain bytes here, so the text passes through unchanged and unchecked.
fs::path pathFromUtf8(std::string_view text) { return fs::path(std::string(text)); }

std::string utf8FromPath(const fs::path& path) { return path.string(); }

Platform& systemPlatform() {
  // Built on the first call, which C++ makes thread-safe. It has no fields, so threads share no
  // state through it.
  static PosixPlatform platform;
  return platform;
}

}  // namespace kavrel
