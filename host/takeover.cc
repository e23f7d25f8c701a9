#include "takeover.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "access.h"
#include "address.h"
#include "atomic_write.h"
#include "file_io.h"
#include "folders.h"
#include "installer.h"
#include "platform/listener.h"
#include "retry.h"
#include "running_host.h"

namespace kavrel {

std::string_view versionMark();  // version_mark.cc

namespace {

// Sends a small body and, once all of it has gone out (or the reply was dropped), calls `done` once.
class ThenCall : public BodySource {
 public:
  ThenCall(std::string body, std::function<void()> done) : body_(std::move(body)), done_(std::move(done)) {}
  ~ThenCall() override { fire(); }

  Status read(std::span<char> out, std::size_t* got) override {
    *got = body_.copy(out.data(), out.size(), sent_);
    sent_ += *got;
    if (*got == 0) fire();  // asked for more: every byte before has been written
    return Status::ok();
  }

 private:
  void fire() {
    if (done_) std::exchange(done_, nullptr)();
  }

  std::string body_;
  std::size_t sent_ = 0;
  std::function<void()> done_;
};

bool olderThan(const std::optional<Version>& theirs, const Version& mine) { return !theirs || *theirs < mine; }

// The name of the mark before the version, as the program file holds it.
std::string_view markName() { return versionMark().substr(0, versionMark().find('=') + 1); }

class LocalPort : public PortHolder {
 public:
  explicit LocalPort(Platform& os) : os_(os) {}

  bool oursServing(std::optional<Version>* version) override {
    // Without the user's key nothing of ours can be asked, and the key never goes to another program.
    if (!readAccessKey(os_, &key_).isOk() || !holderIsOurs(os_, key_)) return false;
    HostReply reply;
    if (!callRunningHost(key_, "GET", "/api/heartbeat", "", &reply).isOk()) return false;
    *version = parseVersion(reply.version);
    return true;
  }

  bool stepDown() override {
    HostReply reply;
    return !key_.empty() && callRunningHost(key_, "POST", kStepDownPath, "", &reply).isOk() && reply.status == 200;
  }

  bool waitUntilFree(std::chrono::milliseconds limit) override {
    return retryFor(os_, limit, kPollStep, [] {
      // The same kind of listener as the host's own, so that once it binds, the next host binds too.
      boost::asio::io_context io;
      boost::asio::ip::tcp::acceptor probe(io);
      return listenExclusively(probe, kPort).isOk();
    });
  }

 private:
  Platform& os_;
  std::string key_;
};

}  // namespace

StartStep chooseStart(const Version& mine, const Found& found) {
  if (found.oursServing)
    return olderThan(found.servingVersion, mine) ? StartStep::kStepDownThenInstall : StartStep::kOpenWindow;
  if (found.installed && found.installedVersion && *found.installedVersion > mine)
    return StartStep::kStartInstalledAsItIs;
  return StartStep::kInstall;
}

std::optional<Version> programFileVersion(Platform& os, const fs::path& program) {
  std::unique_ptr<ReadableFile> in;
  if (!os.openForReading(program, &in).isOk()) return std::nullopt;
  const std::string_view name = markName();
  constexpr std::size_t kLongestVersion = 17;  // 65535.65535.65535
  std::string window;                          // the end of the last piece, so a mark split between pieces is found
  std::optional<Version> found;
  Status s = readPieces(*in, kReadPiece, [&](std::string_view piece) {
    window.append(piece);
    for (std::size_t at = window.find(name); at != std::string::npos; at = window.find(name, at + 1)) {
      std::size_t end = window.find('\n', at);
      if (end == std::string::npos) break;  // the rest comes with the next piece
      std::size_t from = at + name.size();
      if (end - from > kLongestVersion) continue;
      if ((found = parseVersion(std::string_view(window).substr(from, end - from)))) return Status::ok();
    }
    window.erase(0, window.size() - std::min(window.size(), name.size() + kLongestVersion + 1));
    return Status::ok();
  });
  return s.isOk() ? found : std::nullopt;
}

PortHolder& localPortHolder(Platform& os) {
  static LocalPort port(os);
  return port;
}

StartStep prepareStart(Platform& os, PortHolder& holder, const fs::path& installPath) {
  Found found;
  found.oursServing = holder.oursServing(&found.servingVersion);
  if (!found.oursServing && os.exists(installPath)) {
    found.installed = true;
    found.installedVersion = programFileVersion(os, installPath);
  }
  StartStep step = chooseStart(programVersion(), found);
  if (step != StartStep::kStepDownThenInstall) return step;
  if (!holder.stepDown() || !holder.waitUntilFree(kStepDownLimit)) return StartStep::kOpenWindow;
  return step;
}

Handler stepDownHandler(std::function<void()> asked) {
  return [asked = std::move(asked)](const Request& req) {
    Response r;
    r.set("Cache-Control", "no-store");
    if (req.method != "POST") {
      r.status = 405;
      return r;
    }
    std::string body = R"({"ok":true})";
    r.set("Content-Type", "application/json; charset=utf-8");
    r.set("Content-Length", std::to_string(body.size()));
    r.closeConnection = true;
    r.bodySource = std::make_shared<ThenCall>(std::move(body), asked);
    return r;
  };
}

std::vector<WriteTurn> holdDocuments(Platform& os, std::initializer_list<std::string_view> documents) {
  std::vector<WriteTurn> held;
  for (std::string_view document : documents) {
    std::promise<WriteTurn> given;
    std::future<WriteTurn> turn = given.get_future();
    awaitTurn(dataPath(os, document), [&given](WriteTurn t) { given.set_value(std::move(t)); });
    held.push_back(turn.get());  // a save in progress ends first; any later one waits for ever
  }
  return held;
}

void endAfterStepDown(Platform& os, std::initializer_list<std::string_view> documents,
                      const std::function<void()>& stopWork) {
  std::vector<WriteTurn> held = holdDocuments(os, documents);
  stopWork();
  std::_Exit(0);  // the turns stay held: nothing is written after this point
}

}  // namespace kavrel
