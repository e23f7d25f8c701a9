#include "document_store.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "json_validator.h"

namespace kavrel {

namespace {

constexpr unsigned kFolderMode = 0700;

// Where the per-user data folder may be found when LOCALAPPDATA is not set: a variable, and the
// folder under it.
struct BaseFallback {
  const char* variable;
  const char* below;
};
constexpr BaseFallback kWindowsFallbacks[] = {{"USERPROFILE", ""}};
constexpr BaseFallback kPosixFallbacks[] = {{"XDG_DATA_HOME", ""}, {"HOME", ".local/share"}};

std::optional<std::string> nonEmptyEnv(Platform& os, const char* name) {
  std::optional<std::string> v = os.env(name);
  if (v && v->empty()) return std::nullopt;
  return v;
}

// One lock per target path, kept for the life of the program (there are only a few targets).
std::mutex& writeLockFor(const fs::path& target) {
  static std::mutex registryLock;
  static std::map<fs::path, std::unique_ptr<std::mutex>> locks;
  std::lock_guard lock(registryLock);
  std::unique_ptr<std::mutex>& m = locks[target.lexically_normal()];
  if (!m) m = std::make_unique<std::mutex>();
  return *m;
}

Response documentError(int status, std::string_view message) {
  Response r = errorReply(status, message);
  r.headers.insert(r.headers.begin(), {"Cache-Control", "no-store"});
  return r;
}

}  // namespace

fs::path localRoot(Platform& os) {
  fs::path base;
  if (std::optional<std::string> v = nonEmptyEnv(os, "LOCALAPPDATA")) {
    base = pathFromUtf8(*v);
  } else {
    bool windows = os.kind() == Platform::Kind::kWindows;
    for (const BaseFallback& f :
         windows ? std::span<const BaseFallback>(kWindowsFallbacks) : std::span<const BaseFallback>(kPosixFallbacks)) {
      if (std::optional<std::string> v = nonEmptyEnv(os, f.variable)) {
        base = pathFromUtf8(*v) / pathFromUtf8(f.below);
        break;
      }
    }
  }
  return (base / "Trevano" / "PoultryFarm").lexically_normal();
}

fs::path dataPath(Platform& os, std::string_view file) {
  fs::path folder = localRoot(os) / "data";
  os.createFolders(folder, kFolderMode);  // a failure here meets the read or write that follows
  return folder / pathFromUtf8(file);
}

Status atomicWrite(Platform& os, const fs::path& target, std::string_view bytes, const BeforeReplace& beforeReplace) {
  std::lock_guard lock(writeLockFor(target));  // two writers would share the temporary file
  fs::path temp = target;
  temp += ".tmp";
  Status s = Status::ok();
  if (fs::path folder = target.parent_path(); !folder.empty()) s = os.createFolders(folder, kFolderMode);
  if (s.isOk()) s = os.writeFlushed(temp, bytes);
  if (s.isOk() && beforeReplace) beforeReplace(target);
  if (s.isOk()) s = os.replace(temp, target);
  if (!s.isOk() && os.exists(temp)) os.removeFile(temp);  // leave no half-written .tmp behind
  return s;
}

Handler jsonFileHandler(Platform& os, std::string file, BeforeReplace beforeReplace) {
  return [&os, file = std::move(file), beforeReplace = std::move(beforeReplace)](const Request& req) {
    Response r;
    r.set("Cache-Control", "no-store");
    r.set("Content-Type", "application/json; charset=utf-8");
    fs::path path = dataPath(os, file);

    if (req.method == "GET") {
      std::string bytes;
      Status s = os.readFile(path, &bytes);
      if (s.isNotFound()) {
        r.setBody("null");
      } else if (!s.isOk()) {
        return documentError(500, R"({"error":"read failed"})");
      } else {
        r.setBody(isValidJson(bytes) ? std::move(bytes) : std::string("null"));
      }
      return r;
    }

    if (req.method == "POST") {
      // A body that was cut short or ran past the size limit is refused whole: a valid prefix
      // must never be stored as if it were the document.
      // Such a body also leaves unread bytes on the connection, so it must close.
      if (req.bodyState != Request::BodyState::kComplete) {
        Response refused = documentError(400, R"({"error":"invalid json"})");
        refused.closeConnection = true;
        return refused;
      }
      if (!isValidJson(req.body)) return documentError(400, R"({"error":"invalid json"})");
      if (!atomicWrite(os, path, req.body, beforeReplace).isOk())
        return documentError(500, R"({"error":"save failed"})");
      r.setBody(R"({"ok":true})");
      return r;
    }

    r.status = 405;
    // HEAD goes out without a length: its reply never has a body to measure.
    if (req.method != "HEAD") r.set("Content-Length", "0");
    return r;
  };
}

}  // namespace kavrel
