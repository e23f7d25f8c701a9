#pragma once

// An operating system in memory for tests. It keeps files and folders in maps, tells flushed bytes
// from bytes that a crash would lose, fails operations on request, and records every program start.
// Every method is safe to call from several threads; the public maps are for a test to set up and
// inspect while no other thread uses the fake.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace kavrel {

// The operations that can be made to fail, named after the Platform methods.
enum class Op {
  executablePath,
  createFolders,
  createNew,
  append,
  flushAndClose,
  openForReading,
  readAt,
  replace,
  removeFile,
  removeEmptyFolder,
  setMode,
  startProgram,
  listFiles,
  linkFile,
  randomBytes,
  createShellLink,
  setUserRegistryValues,
  deleteUserRegistryKey,
};

class FakePlatform : public Platform {
 public:
  struct Started {
    fs::path program;
    std::vector<std::string> args;
    fs::path folder;
    bool wait = false;
  };

  // What a reader sees now, by path.
  std::map<fs::path, std::string> files;
  // What survives crash(): bytes that reached the disk. A path missing here vanishes in a crash.
  std::map<fs::path, std::string> flushed;
  // Permission bits of files and folders.
  std::map<fs::path, unsigned> modes;
  // Existing folders. A folder whose mode lacks the owner's write bit (0200) refuses new entries.
  std::set<fs::path> folders;
  std::map<std::string, std::string> envVars;
  fs::path exePath;  // empty: executablePath fails
  Kind osKind = Kind::kPosix;
  std::vector<Started> started;
  // Whether startVanishingCopy() works (Windows), and the arguments of each copy it started.
  bool canStartVanishingCopy = false;
  std::vector<std::vector<std::string>> vanishingCopies;
  // Exit status given to programs started with `wait` (non-zero makes startProgram fail).
  int exitStatus = 0;
  // When true, writing, copying or renaming into a folder that does not exist fails, as on a real disk.
  bool requireFolders = true;
  // Time spent inside each append, to widen the window in which concurrent writers could meet.
  std::chrono::microseconds writeDelay{0};
  // Counts files created for writing and replace calls that began while another write of the same path
  // was running.
  int overlaps = 0;
  // The wall clock that localTime() reads; tests move it by hand.
  LocalTime clock{2026, 1, 1, 9, 0};
  // What knownDocumentsFolder() answers.
  std::optional<fs::path> knownDocuments;
  // What systemFolder() answers.
  std::optional<fs::path> systemPrograms;
  // A file may grow to this many bytes; an append past it writes what fits and fails, as on a full disk.
  std::size_t fileSizeLimit = SIZE_MAX;
  // The next this many replace calls fail with Status::busy, as when another program holds the target open.
  int busyReplaces = 0;
  // The seed of randomBytes(): the same seed gives the same bytes, and no two calls give the same ones.
  std::uint64_t randomSeed = 1;
  // The sum of every pause() asked for; the fake does not sleep.
  std::chrono::milliseconds paused{0};
  // What knownDesktopFolder() answers.
  std::optional<fs::path> knownDesktop;
  // Shell shortcuts saved, by file; each is also a file in `files`, so it can be seen and removed.
  std::map<fs::path, ShellLink> shellLinks;
  // The user's registry: values by name under each key, keys compared as written.
  std::map<std::string, std::map<std::string, RegistryValue::Data>> registry;

  // Makes the next call of `op` fail (each call of failNext adds one failure).
  void failNext(Op op) {
    std::lock_guard lock(mu_);
    failNext_.push_back(op);
  }
  // Makes every call of `op` that touches `path` fail until clearFailures().
  void failOn(Op op, const fs::path& path) {
    std::lock_guard lock(mu_);
    failOn_.emplace(op, path.lexically_normal());
  }
  void clearFailures() {
    std::lock_guard lock(mu_);
    failNext_.clear();
    failOn_.clear();
  }
  // Forgets every byte that was not flushed, as a power cut would.
  void crash() {
    std::lock_guard lock(mu_);
    files = flushed;
    std::erase_if(modes, [&](const auto& m) { return !files.contains(m.first) && !folders.contains(m.first); });
  }
  // Places a flushed file (and its folders) without going through the Platform methods.
  void addFile(const fs::path& path, std::string bytes, unsigned mode = 0600) {
    std::lock_guard lock(mu_);
    fs::path p = path.lexically_normal();
    addFoldersLocked(p.parent_path(), 0700);
    files[p] = bytes;
    flushed[p] = std::move(bytes);
    modes[p] = mode;
  }
  void addFolder(const fs::path& path, unsigned mode = 0700) {
    std::lock_guard lock(mu_);
    addFoldersLocked(path.lexically_normal(), mode);
  }
  void setEnv(const std::string& name, const std::string& value) { envVars[name] = value; }
  std::optional<std::string> file(const fs::path& path) const {
    std::lock_guard lock(mu_);
    auto it = files.find(path.lexically_normal());
    if (it == files.end()) return std::nullopt;
    return it->second;
  }

  Status executablePath(fs::path* out) override {
    std::lock_guard lock(mu_);
    if (shouldFail(Op::executablePath, exePath) || exePath.empty()) return Status::ioError("no executable path");
    *out = exePath;
    return Status::ok();
  }

  std::optional<std::string> env(std::string_view name) override {
    std::lock_guard lock(mu_);
    auto it = envVars.find(std::string(name));
    if (it == envVars.end()) return std::nullopt;
    return it->second;
  }

  bool exists(const fs::path& path) override {
    std::lock_guard lock(mu_);
    fs::path p = path.lexically_normal();
    return files.contains(p) || folders.contains(p);
  }

  Status createFolders(const fs::path& path, unsigned mode) override {
    std::lock_guard lock(mu_);
    fs::path p = path.lexically_normal();
    if (shouldFail(Op::createFolders, p)) return injected("createFolders", p);
    if (files.contains(p)) return Status::ioError(utf8FromPath(p) + ": a file is in the way");
    for (fs::path q = p; !q.empty() && q != q.parent_path(); q = q.parent_path())
      if (files.contains(q)) return Status::ioError(utf8FromPath(q) + ": a file is in the way");
    addFoldersLocked(p, mode);
    return Status::ok();
  }

  Status createNew(const fs::path& path, std::unique_ptr<WritableFile>* out) override {
    std::lock_guard lock(mu_);
    fs::path p = path.lexically_normal();
    if (shouldFail(Op::createNew, p)) return injected("createNew", p);
    if (files.contains(p) || folders.contains(p)) return Status::ioError(utf8FromPath(p) + ": exists");
    if (Status s = checkFolder(p); !s.isOk()) return s;
    if (busy_[p]++ > 0) ++overlaps;
    files[p].clear();
    flushed.erase(p);  // a new file that a crash would forget
    modes[p] = 0600;
    *out = std::make_unique<Writer>(*this, p);
    return Status::ok();
  }

  Status openForReading(const fs::path& path, std::unique_ptr<ReadableFile>* out) override {
    std::lock_guard lock(mu_);
    fs::path p = path.lexically_normal();
    if (shouldFail(Op::openForReading, p)) return injected("openForReading", p);
    if (folders.contains(p)) return Status::ioError(utf8FromPath(p) + ": is a folder");
    auto it = files.find(p);
    if (it == files.end()) return Status::notFound(utf8FromPath(p) + ": no such file");
    *out = std::make_unique<Reader>(*this, p, it->second);
    return Status::ok();
  }

  Status replace(const fs::path& from, const fs::path& to) override {
    std::lock_guard lock(mu_);
    fs::path f = from.lexically_normal(), t = to.lexically_normal();
    if (shouldFail(Op::replace, f) || shouldFail(Op::replace, t)) return injected("replace", t);
    if (busyReplaces > 0) {
      --busyReplaces;
      return Status::busy(utf8FromPath(t) + ": held open by another program");
    }
    if (busy_[f] > 0) ++overlaps;  // renaming a file that another writer is still filling
    auto it = files.find(f);
    if (it == files.end()) return Status::notFound(utf8FromPath(f) + ": no such file");
    if (folders.contains(t)) return Status::ioError(utf8FromPath(t) + ": is a folder");
    if (Status s = checkFolder(t); !s.isOk()) return s;
    files[t] = std::move(it->second);
    files.erase(it);
    modes[t] = modes[f];
    modes.erase(f);
    // The rename is made durable, but it can only carry what was flushed: an unflushed file
    // turns up empty after a crash.
    auto fl = flushed.find(f);
    flushed[t] = fl == flushed.end() ? std::string() : std::move(fl->second);
    if (fl != flushed.end()) flushed.erase(fl);
    return Status::ok();
  }

  Status removeFile(const fs::path& path) override {
    std::lock_guard lock(mu_);
    fs::path p = path.lexically_normal();
    if (shouldFail(Op::removeFile, p)) return injected("removeFile", p);
    if (!files.erase(p)) return Status::notFound(utf8FromPath(p) + ": no such file");
    flushed.erase(p);
    modes.erase(p);
    return Status::ok();
  }

  Status removeEmptyFolder(const fs::path& path) override {
    std::lock_guard lock(mu_);
    fs::path p = path.lexically_normal();
    if (shouldFail(Op::removeEmptyFolder, p)) return injected("removeEmptyFolder", p);
    if (!folders.contains(p)) return Status::notFound(utf8FromPath(p) + ": no such folder");
    auto inside = [&](const fs::path& q) { return q.parent_path() == p; };
    if (std::ranges::any_of(files, [&](const auto& f) { return inside(f.first); }) ||
        std::ranges::any_of(folders, inside))
      return Status::ioError(utf8FromPath(p) + ": not empty");
    folders.erase(p);
    modes.erase(p);
    return Status::ok();
  }

  Status setMode(const fs::path& path, unsigned mode) override {
    std::lock_guard lock(mu_);
    fs::path p = path.lexically_normal();
    if (shouldFail(Op::setMode, p)) return injected("setMode", p);
    if (!files.contains(p) && !folders.contains(p)) return Status::notFound(utf8FromPath(p) + ": no such file");
    modes[p] = mode;
    return Status::ok();
  }

  void pause(std::chrono::milliseconds duration) override {
    std::lock_guard lock(mu_);
    paused += duration;
  }

  Status startProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& workingFolder,
                      bool wait) override {
    std::lock_guard lock(mu_);
    started.push_back({program, args, workingFolder, wait});
    if (shouldFail(Op::startProgram, program)) return injected("startProgram", program);
    if (wait && exitStatus != 0)
      return Status::ioError(utf8FromPath(program) + ": exit status " + std::to_string(exitStatus));
    return Status::ok();
  }

  // Records the copy's arguments in `vanishingCopies`; refused unless `canStartVanishingCopy`.
  Status startVanishingCopy(const std::vector<std::string>& args) override {
    std::lock_guard lock(mu_);
    if (!canStartVanishingCopy) return Status::invalid("not here");
    vanishingCopies.push_back(args);
    return Status::ok();
  }

  // ASCII letters without regard to case, as on POSIX.
  bool samePathIgnoringCase(const fs::path& a, const fs::path& b) override {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return std::ranges::equal(a.native(), b.native(), [&](char x, char y) { return lower(x) == lower(y); });
  }

  Kind kind() override { return osKind; }

  LocalTime localTime() override {
    std::lock_guard lock(mu_);
    return clock;
  }

  std::optional<fs::path> systemFolder() override { return systemPrograms; }

  std::optional<fs::path> knownDocumentsFolder() override {
    std::lock_guard lock(mu_);
    return knownDocuments;
  }

  Status listFiles(const fs::path& folder, std::vector<FileEntry>* out) override {
    std::lock_guard lock(mu_);
    fs::path p = folder.lexically_normal();
    if (shouldFail(Op::listFiles, p)) return injected("listFiles", p);
    if (!folders.contains(p)) return Status::notFound(utf8FromPath(p) + ": no such folder");
    out->clear();
    for (const auto& [path, bytes] : files)
      if (path.parent_path() == p) out->push_back({utf8FromPath(path.filename()), bytes.size()});
    return Status::ok();
  }

  // A link is a copy here: nothing in the fake changes a file in place, so the two names never differ.
  Status linkFile(const fs::path& target, const fs::path& link) override {
    std::lock_guard lock(mu_);
    fs::path t = target.lexically_normal(), l = link.lexically_normal();
    if (shouldFail(Op::linkFile, l)) return injected("linkFile", l);
    auto it = files.find(t);
    if (it == files.end()) return Status::notFound(utf8FromPath(t) + ": no such file");
    if (files.contains(l) || folders.contains(l)) return Status::ioError(utf8FromPath(l) + ": exists");
    if (Status s = checkFolder(l); !s.isOk()) return s;
    files[l] = it->second;
    if (auto fl = flushed.find(t); fl != flushed.end()) flushed[l] = fl->second;
    modes[l] = modes[t];
    return Status::ok();
  }

  Status randomBytes(std::span<char> out) override {
    std::lock_guard lock(mu_);
    if (shouldFail(Op::randomBytes, {})) return injected("randomBytes", {});
    for (std::size_t i = 0; i < out.size(); i += 8) {
      std::uint64_t z = (randomSeed += 0x9e3779b97f4a7c15);  // splitmix64
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
      z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
      z ^= z >> 31;
      for (std::size_t j = 0; j < 8 && i + j < out.size(); ++j) out[i + j] = static_cast<char>(z >> (8 * j));
    }
    return Status::ok();
  }

  std::optional<fs::path> knownDesktopFolder() override {
    std::lock_guard lock(mu_);
    return knownDesktop;
  }

  Status createShellLink(const ShellLink& link) override {
    std::lock_guard lock(mu_);
    fs::path p = link.file.lexically_normal();
    if (shouldFail(Op::createShellLink, p)) return injected("createShellLink", p);
    if (folders.contains(p)) return Status::ioError(utf8FromPath(p) + ": is a folder");
    if (Status s = checkFolder(p); !s.isOk()) return s;
    shellLinks[p] = link;
    files[p] = flushed[p] = "shortcut to " + utf8FromPath(link.target);
    modes[p] = 0600;
    return Status::ok();
  }

  Status setUserRegistryValues(const std::string& key, const std::vector<RegistryValue>& values) override {
    std::lock_guard lock(mu_);
    if (shouldFail(Op::setUserRegistryValues, key)) return injected("setUserRegistryValues", key);
    auto& stored = registry[key];
    for (const RegistryValue& v : values) stored[v.name] = v.data;
    return Status::ok();
  }

  Status deleteUserRegistryKey(const std::string& key) override {
    std::lock_guard lock(mu_);
    if (shouldFail(Op::deleteUserRegistryKey, key)) return injected("deleteUserRegistryKey", key);
    registry.erase(key);
    return Status::ok();
  }

 private:
  // Appended bytes are visible at once and reach `flushed` only with flushAndClose().
  class Writer : public WritableFile {
   public:
    Writer(FakePlatform& os, fs::path path) : os_(os), path_(std::move(path)) {}
    ~Writer() override { close(); }
    Status append(std::string_view bytes) override {
      if (os_.writeDelay.count() > 0) std::this_thread::sleep_for(os_.writeDelay);
      std::lock_guard lock(os_.mu_);
      std::string& file = os_.files[path_];
      if (os_.shouldFail(Op::append, path_)) {
        file.append(bytes.substr(0, bytes.size() / 2));  // a write that breaks off leaves part of it behind
        return injected("append", path_);
      }
      std::size_t room = os_.fileSizeLimit - std::min(os_.fileSizeLimit, file.size());
      file.append(bytes.substr(0, room));
      if (bytes.size() > room) return Status::ioError(utf8FromPath(path_) + ": no space left on the disk");
      return Status::ok();
    }
    Status flushAndClose() override {
      std::lock_guard lock(os_.mu_);
      if (os_.shouldFail(Op::flushAndClose, path_)) return injected("flushAndClose", path_);
      if (auto it = os_.files.find(path_); it != os_.files.end()) os_.flushed[path_] = it->second;
      closeLocked();
      return Status::ok();
    }

   private:
    void close() {
      std::lock_guard lock(os_.mu_);
      closeLocked();
    }
    void closeLocked() {
      if (open_) --os_.busy_[path_];
      open_ = false;
    }
    FakePlatform& os_;
    fs::path path_;
    bool open_ = true;
  };

  // Keeps the bytes the file had when it was opened.
  class Reader : public ReadableFile {
   public:
    Reader(FakePlatform& os, fs::path path, std::string bytes)
        : os_(os), path_(std::move(path)), bytes_(std::move(bytes)) {}
    Status readAt(std::uint64_t offset, std::span<char> out, std::size_t* got) override {
      {
        std::lock_guard lock(os_.mu_);
        if (os_.shouldFail(Op::readAt, path_)) return injected("readAt", path_);
      }
      std::size_t from = std::min<std::size_t>(offset, bytes_.size());
      *got = bytes_.copy(out.data(), out.size(), from);
      return Status::ok();
    }

   private:
    FakePlatform& os_;
    fs::path path_;
    std::string bytes_;
  };

  bool shouldFail(Op op, const fs::path& path) {
    if (failOn_.contains({op, path})) return true;
    for (auto it = failNext_.begin(); it != failNext_.end(); ++it)
      if (*it == op) {
        failNext_.erase(it);
        return true;
      }
    return false;
  }
  static Status injected(const char* op, const fs::path& path) {
    return Status::ioError(utf8FromPath(path) + ": injected " + op + " failure");
  }
  bool parentExists(const fs::path& p) const {
    fs::path parent = p.parent_path();
    return !requireFolders || parent.empty() || folders.contains(parent);
  }
  Status checkFolder(const fs::path& p) const {
    fs::path parent = p.parent_path();
    if (!parentExists(p)) return Status::notFound(utf8FromPath(parent) + ": no such folder");
    auto m = modes.find(parent);
    if (folders.contains(parent) && m != modes.end() && !(m->second & 0200))
      return Status::ioError(utf8FromPath(parent) + ": permission denied");
    return Status::ok();
  }
  void addFoldersLocked(const fs::path& p, unsigned mode) {
    for (fs::path q = p; !q.empty(); q = q.parent_path()) {
      if (folders.contains(q)) break;
      folders.insert(q);
      modes[q] = mode;
      if (q == q.parent_path()) break;
    }
  }

  mutable std::mutex mu_;
  std::vector<Op> failNext_;
  std::set<std::pair<Op, fs::path>> failOn_;
  std::map<fs::path, int> busy_;
};

}  // namespace kavrel
