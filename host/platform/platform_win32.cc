/*
 * Serves the platform requests through the Win32 API, with UTF-8 text at the interface and UTF-16
 * in the system calls; widen and narrow convert between them. Error codes from the system, COM and
 * the registry become a Status, and small scope classes own handles, interfaces and keys so that
 * early returns release them. A save must run createNew, append, flushAndClose and then replace,
 * because the new file is open without sharing and can't be renamed until it is closed. Callers
 * share one object from systemPlatform().
 */
#include <windows.h>
// after windows.h, which they need
#include <knownfolders.h>
#include <ntsecapi.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <variant>
#include <vector>

#include "platform.h"
#include "windows_command_line.h"

namespace kavrel {

namespace {

// UTF-8 to UTF-16 by hand: the C++ library's narrow path conversions follow the ANSI code page.
// A malformed sequence becomes U+FFFD.
std::wstring widen(std::string_view text) {
  std::wstring out;
  // Enough for the whole result: one to three bytes become one unit, four bytes become two, and a
  // bad byte becomes one.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i);
    std::uint32_t cp;
    std::size_t len;
    // The lead byte gives the length and the top bits. 0xC0 and 0xC1 could start only overlong
    // forms and 0xF5 upward would pass U+10FFFF, so they are refused, as is a stray continuation
    // byte.
    if (b < 0x80) {
      cp = b, len = 1;
    } else if (b >= 0xC2 && b < 0xE0) {
      cp = b & 0x1F, len = 2;
    } else if (b >= 0xE0 && b < 0xF0) {
      cp = b & 0x0F, len = 3;
    } else if (b >= 0xF0 && b < 0xF5) {
      cp = b & 0x07, len = 4;
    } else {
      out += L'\xFFFD';
      ++i;
      continue;
    }
    // Checked before the loop so that byte(i + k) can't read past the end when the text is cut off
    // inside a sequence.
    bool ok = i + len <= text.size();
    // Each continuation byte must look like 10xxxxxx and adds six bits. E2 82 AC goes from 0x2 to
    // 0x82 to 0x20AC, the euro sign.
    for (std::size_t k = 1; ok && k < len; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80)
        ok = false;
      else
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses overlong forms, encoded surrogates and values past U+10FFFF: ED A0 80 would give
    // 0xD800. Two-byte forms need no test, because a lead of 0xC2 or more already gives at least
    // 0x80.
    if (ok &&
        ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
      ok = false;
    // Skips one byte, not the whole length, so good text right after a broken sequence is kept: E2
    // 82 41 gives U+FFFD twice and then "A".
    if (!ok) {
      out += L'\xFFFD';
      ++i;
      continue;
    }
    // Values above 0xFFFF need a surrogate pair. U+1F600 less 0x10000 is 0xF600; its top ten bits,
    // 0x3D, give D83D and its low ten, 0x200, give DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (cp >> 10));
      out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<wchar_t>(cp);
    }
    i += len;
  }
  return out;
}

// UTF-16 to UTF-8 by hand. A lone surrogate becomes U+FFFD.
std::string narrow(std::wstring_view text) {
  std::string out;
  // Just a starting size, since one unit can become three bytes.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t cp = static_cast<std::uint16_t>(text[i]);
    // A high surrogate counts only with a low one right after it; the bounds test comes before
    // text[i + 1] is read. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint16_t>(text[i + 1]) - 0xDC00);
      // The low half is used up as well.
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      // The change is one-way: a file name with a lone surrogate doesn't come back the same from
      // widen.
      cp = 0xFFFD;
    }
    // The size picks one to four bytes, six bits in each after the first. 0x20AC takes three: E2,
    // 82, AC.
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// The code is a parameter because the calls made here can change the thread's last error.
Status win32Error(const fs::path& what, DWORD err) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system makes the buffer and stores its address in `text`, hence the
  // cast. IGNORE_INSERTS leaves marks like %1 alone, as there are no arguments to fill them.
  DWORD n =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring_view message = n ? std::wstring_view(text, n) : std::wstring_view(L"error");
  // System messages end in a full stop and a line break; without them, code 5 on an English system
  // reads "path: Access is denied (5)".
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
    message.remove_suffix(1);
  std::string full = narrow(what.native()) + ": " + narrow(message) + " (" + std::to_string(err) + ")";
  // `message` may point into this buffer, so it is freed after `full` is built.
  if (text) ::LocalFree(text);
  // Windows has separate codes for a missing file and a missing folder on the way to it; both
  // count as not found.
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return Status::notFound(full);
  return Status::ioError(full);
}

// Closes a handle on every way out of a scope.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (valid()) ::CloseHandle(h_);
  }
  // CreateFileW fails with INVALID_HANDLE_VALUE, other calls with null, so both mean there is
  // nothing to close.
  bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  // Closes now and reports the outcome.
  bool close() {
    bool ok = ::CloseHandle(h_) != 0;
    // Nulled whatever the outcome, so the destructor doesn't close the same handle again.
    h_ = nullptr;
    return ok;
  }

 private:
  HANDLE h_;
};

class Win32WritableFile : public WritableFile {
 public:
  Win32WritableFile(HANDLE h, fs::path path) : file_(h), path_(std::move(path)) {}
  Status append(std::string_view bytes) override {
    while (!bytes.empty()) {
      // WriteFile takes a 32-bit count, so large data goes out in pieces of at most 1 GiB: 2.5 GiB
      // takes at least three calls.
      DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
      DWORD n = 0;
      if (!::WriteFile(file_.get(), bytes.data(), chunk, &n, nullptr)) return win32Error(path_, ::GetLastError());
      bytes.remove_prefix(n);
    }
    return Status::ok();
  }
  Status flushAndClose() override {
    // Flushed while the handle is still open; if this fails, the destructor closes the file.
    if (!::FlushFileBuffers(file_.get())) return win32Error(path_, ::GetLastError());
    if (!file_.close()) return win32Error(path_, ::GetLastError());
    return Status::ok();
  }

 private:
  Handle file_;
  fs::path path_;
};

class Win32ReadableFile : public ReadableFile {
 public:
  Win32ReadableFile(HANDLE h, fs::path path) : file_(h), path_(std::move(path)) {}
  Status readAt(std::uint64_t offset, std::span<char> out, std::size_t* got) override {
    // The structure carries the offset in two halves: 0x100000005 becomes Offset 5 and OffsetHigh
    // 1. The file wasn't opened for overlapped use, so ReadFile still waits for its result.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD n = 0;
    // A request above 1 GiB is cut short, so the caller must go by `*got`.
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(out.size(), 1u << 30));
    if (!::ReadFile(file_.get(), out.data(), want, &n, &at)) {
      DWORD err = ::GetLastError();
      // With an offset given this way, reading at or past the end is an error; it is turned into
      // success with 0 bytes, as in the POSIX version.
      if (err != ERROR_HANDLE_EOF) return win32Error(path_, err);
      n = 0;
    }
    *got = n;
    return Status::ok();
  }

 private:
  Handle file_;
  fs::path path_;
};

// COM set up on the calling thread for the length of one call, and undone on the way out when it was
// set up here. A thread that already runs COM in the other apartment model keeps it, and the call goes on.
class ComScope {
 public:
  ComScope() : hr_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    // S_FALSE, meaning COM was already set up in this model, is a success too and needs its own
    // CoUninitialize. RPC_E_CHANGED_MODE is a failure, so nothing is undone for it.
    if (SUCCEEDED(hr_)) ::CoUninitialize();
  }
  bool usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }
  HRESULT result() const { return hr_; }

 private:
  HRESULT hr_;
};

// Releases a COM interface on every way out of a scope.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() {
    if (p_) p_->Release();
  }
  // Not checked for null: use it after the call that filled the pointer has succeeded.
  T* operator->() const { return p_; }
  // For a call that stores a new interface. Use it while the pointer is still null, since an
  // earlier one would be overwritten without a Release.
  void** out() { return reinterpret_cast<void**>(&p_); }

 private:
  T* p_ = nullptr;
};

Status comError(const fs::path& what, const char* step, HRESULT hr) {
  // "0x", eight digits and the final zero take 11 characters.
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
  return Status::ioError(narrow(what.native()) + ": " + step + " failed (" + code + ")");
}

// A failed lookup and an empty path both give nullopt. The path is copied before the system's
// buffer is freed.
std::optional<fs::path> knownFolder(REFKNOWNFOLDERID id) {
  wchar_t* path = nullptr;
  HRESULT hr = ::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
  std::optional<fs::path> folder;
  if (SUCCEEDED(hr) && path && *path) folder = fs::path(path);
  ::CoTaskMemFree(path);  // owed even when the call failed
  return folder;
}

// Closes a registry key on every way out of a scope.
class RegistryKey {
 public:
  RegistryKey() = default;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey() {
    if (h_) ::RegCloseKey(h_);
  }
  HKEY get() const { return h_; }
  HKEY* out() { return &h_; }

 private:
  HKEY h_ = nullptr;
};

// A scanner or indexer holding the target open without delete sharing makes a rename fail for a
// moment with one of these.
bool isBusyError(DWORD err) {
  // Access denied can also be lasting, for example when the target is read-only, so a busy result
  // doesn't promise that a retry will work.
  return err == ERROR_SHARING_VIOLATION || err == ERROR_ACCESS_DENIED || err == ERROR_LOCK_VIOLATION;
}

class Win32Platform : public Platform {
 public:
  Status executablePath(fs::path* out) override {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
      DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (n == 0) return win32Error("GetModuleFileNameW", ::GetLastError());
      // A path that doesn't fit is cut off and `n` equals the buffer size, so only a smaller `n`
      // is a full answer. The buffer goes 260, 520, 1040 and so on.
      if (n < buffer.size()) {
        buffer.resize(n);
        *out = fs::path(buffer);
        return Status::ok();
      }
      buffer.resize(buffer.size() * 2);
    }
  }

  std::optional<std::string> env(std::string_view name) override {
    std::wstring wname = widen(name);
    std::wstring value(256, L'\0');
    while (true) {
      ::SetLastError(ERROR_SUCCESS);
      DWORD n = ::GetEnvironmentVariableW(wname.c_str(), value.data(), static_cast<DWORD>(value.size()));
      // Zero can mean a missing variable or an empty one. The last error was cleared before the
      // call so that an old code can't make an empty value look missing.
      if (n == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
      }
      // On success `n` leaves out the final zero. A value of 300 characters first gives 301, then
      // fits with 300. The loop asks again because the value may have changed in between.
      if (n < value.size()) {
        value.resize(n);
        return narrow(value);
      }
      value.resize(n);  // n counts the terminating zero here
    }
  }

  // Looks at a link itself, not at its target, so a dangling link counts as existing here.
  bool exists(const fs::path& path) override { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

  Status createFolders(const fs::path& path, unsigned) override {
    if (path.empty()) return Status::ok();
    fs::path partial;
    for (const fs::path& part : path.lexically_normal()) {
      // "C:\a\b" grows through "C:", "C:\", "C:\a" and "C:\a\b"; the last two are tried.
      partial /= part;
      if (!partial.has_relative_path()) continue;  // "C:", "C:\" or "\\server\": nothing to create
      if (::CreateDirectoryW(partial.c_str(), nullptr)) continue;
      DWORD err = ::GetLastError();
      DWORD attrs = ::GetFileAttributesW(partial.c_str());
      // Asked after every failure, because a folder that exists can also answer with another code,
      // such as access denied on a drive or share.
      if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) continue;
      return win32Error(partial, err == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : err);
    }
    return Status::ok();
  }

  Status createNew(const fs::path& path, std::unique_ptr<WritableFile>* out) override {
    // CREATE_NEW fails if the file exists. Share mode 0 keeps others from opening it until the
    // handle closes, and also keeps replace from renaming it.
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return win32Error(path, ::GetLastError());
    *out = std::make_unique<Win32WritableFile>(h, path);
    return Status::ok();
  }

  // Delete sharing lets a save rename over the file while it is read; the reader keeps the old bytes.
  Status openForReading(const fs::path& path, std::unique_ptr<ReadableFile>* out) override {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return win32Error(path, ::GetLastError());
    *out = std::make_unique<Win32ReadableFile>(h, path);
    return Status::ok();
  }

  Status replace(const fs::path& from, const fs::path& to) override {
    // WRITE_THROUGH returns after the move has reached the disk. Copying isn't allowed for, so a
    // target on another volume is an error.
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      DWORD err = ::GetLastError();
      Status s = win32Error(to, err);
      // The text is the same either way; the separate kind lets a caller tell a perhaps passing
      // failure from others.
      return isBusyError(err) ? Status::busy(s.message()) : s;
    }
    return Status::ok();
  }

  Status removeFile(const fs::path& path) override {
    if (!::DeleteFileW(path.c_str())) return win32Error(path, ::GetLastError());
    return Status::ok();
  }

  Status removeEmptyFolder(const fs::path& path) override {
    if (!::RemoveDirectoryW(path.c_str())) return win32Error(path, ::GetLastError());
    return Status::ok();
  }

  // Permission bits aren't applied here; a new file takes its access rights from its folder.
  Status setMode(const fs::path&, unsigned) override { return Status::ok(); }

  void pause(std::chrono::milliseconds duration) override { ::Sleep(static_cast<DWORD>(duration.count())); }

  Status startProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& workingFolder,
                      bool wait) override {
    if (!program.is_absolute()) return Status::notFound(narrow(program.native()) + ": not a full path");
    // Kept in a variable because CreateProcessW may write into the command line it is given.
    std::wstring line = widen(windowsCommandLine(narrow(program.native()), args));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The program by its full path, so nothing is looked for in our own folder. Default creation
    // flags: a console program shows its console.
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &process))
      return win32Error(program, ::GetLastError());
    // Both handles are ours to close. Closing them doesn't end the program, so returning without
    // waiting leaves it running.
    Handle processHandle(process.hProcess), threadHandle(process.hThread);
    if (!wait) return Status::ok();
    if (::WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0)
      return win32Error(program, ::GetLastError());
    DWORD code = 0;
    if (!::GetExitCodeProcess(process.hProcess, &code)) return win32Error(program, ::GetLastError());
    // Any code but 0 is a failure. The code is unsigned, so an access violation, 0xC0000005, shows
    // as 3221225477.
    if (code != 0) return Status::ioError(narrow(program.native()) + ": exit status " + std::to_string(code));
    return Status::ok();
  }

  // The copy's file is opened for deletion on close, and that handle is inherited by the copy alone: the
  // system deletes the file when the copy ends and the handle closes with it, the way a program in use
  // can be deleted at all. Its working folder is the temporary folder, so it holds no other folder.
  Status startVanishingCopy(const std::vector<std::string>& args) override {
    fs::path self;
    if (Status s = executablePath(&self); !s.isOk()) return s;
    wchar_t temp[MAX_PATH + 1];
    DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
    // If the buffer is too small, `n` is the size needed, which is above MAX_PATH, and `temp`
    // can't be used.
    if (n == 0 || n > MAX_PATH) return win32Error(L"temporary folder", ::GetLastError());
    fs::path folder(std::wstring(temp, n));
    fs::path copy = folder / (L"KavrelPoultryFarm-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(::GetTickCount64()) + L".exe");
    // Process id and tick count make a name clash unlikely, and TRUE makes the copy fail if one
    // happens, instead of overwriting.
    if (!::CopyFileW(self.c_str(), copy.c_str(), TRUE)) return win32Error(copy, ::GetLastError());
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    // Deletion on close needs the DELETE right, and anyone opening the file later must share
    // deletion.
    Handle vanish(::CreateFileW(copy.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherited,
                                OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!vanish.valid()) {
      // Without this handle nothing would delete the copy, so that is done directly, after saving
      // the error it could overwrite.
      DWORD err = ::GetLastError();
      ::DeleteFileW(copy.c_str());
      return win32Error(copy, err);
    }
    // The attribute list keeps the address of this variable, not its value, so it must live until
    // the process is created.
    HANDLE only = vanish.get();
    // The first call has no list to fill; it fails by design and just reports the size needed.
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> list(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
    // The list narrows inheritance to this one handle. It works together with the inheritable flag
    // on the handle and TRUE for inheritance in CreateProcessW.
    if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &size) ||
        !::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &only, sizeof only, nullptr,
                                     nullptr))
      return win32Error(copy, ::GetLastError());  // closing `vanish` deletes the copy
    STARTUPINFOEXW startup{};
    // The size of the extended structure, which goes with EXTENDED_STARTUPINFO_PRESENT; together
    // they make the system read the attribute list.
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = attributes;
    PROCESS_INFORMATION process{};
    std::wstring line = widen(windowsCommandLine(narrow(copy.native()), args));
    BOOL started = ::CreateProcessW(copy.c_str(), line.data(), nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT,
                                    nullptr, folder.c_str(), &startup.StartupInfo, &process);
    // Read before the list is deleted, which could change it. If the start failed, closing
    // `vanish` removes the copy.
    DWORD err = ::GetLastError();
    ::DeleteProcThreadAttributeList(attributes);
    if (!started) return win32Error(copy, err);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return Status::ok();  // our handle closes here; the copy's inherited one keeps the file until it ends
  }

  bool samePathIgnoringCase(const fs::path& a, const fs::path& b) override {
    const std::wstring& x = a.native();
    const std::wstring& y = b.native();
    // CompareStringOrdinal takes int lengths, so longer text counts as different. Only case is
    // ignored: "C:\a" and "C:/a" don't match.
    if (x.size() > INT_MAX || y.size() > INT_MAX) return false;
    // The ordinal comparison that the file system itself uses for names, with its case table.
    return ::CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(), static_cast<int>(y.size()), TRUE) ==
           CSTR_EQUAL;
  }

  Kind kind() override { return Kind::kWindows; }

  LocalTime localTime() override {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    // SYSTEMTIME already holds the full year and months from 1, so nothing is added.
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute};
  }

  std::optional<fs::path> knownDocumentsFolder() override { return knownFolder(FOLDERID_Documents); }

  std::optional<fs::path> systemFolder() override {
    wchar_t buffer[MAX_PATH + 1];
    UINT n = ::GetSystemDirectoryW(buffer, MAX_PATH + 1);
    // As with the temporary folder, a result above MAX_PATH is the size needed, not a length.
    if (n == 0 || n > MAX_PATH) return std::nullopt;
    return fs::path(std::wstring(buffer, n));
  }

  Status listFiles(const fs::path& folder, std::vector<FileEntry>* out) override {
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((folder / L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return win32Error(folder, ::GetLastError());
    std::vector<FileEntry> entries;
    do {
      // In a do-while loop `continue` goes to the condition, so the next entry is still fetched.
      // "." and ".." are folders and drop out here, and links drop out as reparse points.
      if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
      // The size comes in halves: high 1 and low 0 make 4 GiB. The high half is widened first, as
      // shifting a 32-bit value by 32 is undefined.
      entries.push_back(
          {narrow(found.cFileName), (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow});
    } while (::FindNextFileW(search, &found));
    // Saved before FindClose can change it. It tells a finished listing from a broken one, so a
    // partial list isn't handed out.
    DWORD err = ::GetLastError();
    ::FindClose(search);
    if (err != ERROR_NO_MORE_FILES) return win32Error(folder, err);
    *out = std::move(entries);
    return Status::ok();
  }

  Status linkFile(const fs::path& target, const fs::path& link) override {
    // The system call takes the new name first, the reverse of this method. Both names must be on
    // one volume, and `link` must not exist yet.
    if (!::CreateHardLinkW(link.c_str(), target.c_str(), nullptr)) return win32Error(link, ::GetLastError());
    return Status::ok();
  }

  // RtlGenRandom lives in advapi32, which Windows always loads from its own folder.
  Status randomBytes(std::span<char> out) override {
    for (std::size_t done = 0; done < out.size();) {
      // The length is a ULONG, 32 bits, so a larger buffer is filled in pieces.
      ULONG piece = static_cast<ULONG>(std::min<std::size_t>(out.size() - done, ULONG_MAX));
      if (!RtlGenRandom(out.data() + done, piece)) return Status::ioError("RtlGenRandom failed");
      done += piece;
    }
    return Status::ok();
  }

  std::optional<fs::path> knownDesktopFolder() override { return knownFolder(FOLDERID_Desktop); }

  // The Shell's own shortcut object, in this process: no helper program, no console window.
  Status createShellLink(const ShellLink& link) override {
    // Declared before the interfaces, so it is destroyed after them: they must be released before
    // COM is shut down on this thread.
    ComScope com;
    if (!com.usable()) return comError(link.file, "CoInitializeEx", com.result());
    ComRef<IShellLinkW> shell;
    HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, shell.out());
    if (FAILED(hr)) return comError(link.file, "CoCreateInstance(ShellLink)", hr);
    if (FAILED(hr = shell->SetPath(link.target.c_str()))) return comError(link.file, "SetPath", hr);
    if (FAILED(hr = shell->SetArguments(L""))) return comError(link.file, "SetArguments", hr);
    if (FAILED(hr = shell->SetWorkingDirectory(link.workingFolder.c_str())))
      return comError(link.file, "SetWorkingDirectory", hr);
    // Index 0 is the first icon in the file.
    if (FAILED(hr = shell->SetIconLocation(link.icon.c_str(), 0))) return comError(link.file, "SetIconLocation", hr);
    // Saving belongs to a second interface of the same object, with its own reference to release.
    ComRef<IPersistFile> file;
    if (FAILED(hr = shell->QueryInterface(IID_IPersistFile, file.out())))
      return comError(link.file, "QueryInterface(IPersistFile)", hr);
    // Until this call the settings exist only in memory, so an earlier failure leaves no shortcut
    // file behind.
    if (FAILED(hr = file->Save(link.file.c_str(), TRUE))) return comError(link.file, "Save", hr);
    return Status::ok();
  }

  Status setUserRegistryValues(const std::string& key, const std::vector<RegistryValue>& values) override {
    std::wstring wkey = widen(key);
    fs::path where = L"HKEY_CURRENT_USER\\" + wkey;
    RegistryKey h;
    // Opens the key or creates it, with missing parents. Values already there and not in the list
    // stay as they are.
    LSTATUS rc = ::RegCreateKeyExW(HKEY_CURRENT_USER, wkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                   nullptr, h.out(), nullptr);
    if (rc != ERROR_SUCCESS) return win32Error(where, static_cast<DWORD>(rc));
    for (const RegistryValue& v : values) {
      std::wstring name = widen(v.name);
      if (const auto* text = std::get_if<std::string>(&v.data)) {
        std::wstring w = widen(*text);
        // The size is in bytes and includes the final zero: "abc" is 4 units, 8 bytes.
        rc = ::RegSetValueExW(h.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                              static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
      } else {
        DWORD number = std::get<std::uint32_t>(v.data);
        rc = ::RegSetValueExW(h.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                              sizeof number);
      }
      // Stops at the first failure, and values written before it stay.
      if (rc != ERROR_SUCCESS) return win32Error(where / name, static_cast<DWORD>(rc));
    }
    return Status::ok();
  }

  Status deleteUserRegistryKey(const std::string& key) override {
    std::wstring wkey = widen(key);
    // Removes the key with its subkeys and values. A missing key counts as success, so the call
    // can be repeated.
    LSTATUS rc = ::RegDeleteTreeW(HKEY_CURRENT_USER, wkey.c_str());
    if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) return Status::ok();
    return win32Error(L"HKEY_CURRENT_USER\\" + wkey, static_cast<DWORD>(rc));
  }
};

}  // namespace

fs::path pathFromUtf8(std::string_view text) { return fs::path(widen(text)); }

std::string utf8FromPath(const fs::path& path) { return narrow(path.native()); }

Platform& systemPlatform() {
  static Win32Platform platform;
  return platform;
}

}  // namespace kavrel
