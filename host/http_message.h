#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "status.h"

namespace kavrel {

// The largest request body the host reads; a longer one is refused whole.
inline constexpr std::uint64_t kMaxBody = 256ull * 1024 * 1024;

// One HTTP request as the transport received it. The handler runs as soon as the header is in; a
// handler that wants the body takes it through a BodySink, and any other body is read and dropped.
struct Request {
  // How a body ended: all of it arrived, it ran past a size limit (kMaxBody, or the length of a line that
  // frames it), or the connection broke off first (the client went away, or sent too slowly).
  enum class BodyState { kComplete, kTooLarge, kBroken };

  std::string method;  // as sent, case kept ("GET", "get" and "FOO" all arrive as they are)
  std::string target;  // the raw request-target: path, then "?" and the query if any
  std::vector<std::pair<std::string, std::string>> headers;
  // kTooLarge when the header announced a body longer than kMaxBody: none of it will be read.
  BodyState bodyState = BodyState::kComplete;

  // The value of the first header named `name` (case-insensitive), if any.
  std::optional<std::string_view> header(std::string_view name) const;
  // The part of `target` before "?".
  std::string_view path() const;
  // The part of `target` after "?", empty when there is none.
  std::string_view query() const;
};

struct Response;

// Takes a request body piece by piece as it arrives, so that no body is ever held whole.
class BodySink {
 public:
  virtual ~BodySink() = default;
  // Called once before the first piece. Calls `ready` when the sink can take the body: at once, or
  // later from another thread.
  virtual void start(std::function<void()> ready) { ready(); }
  // Gives up a start whose `ready` has not come in time: true when `ready` will now never be called, with
  // `*instead` the reply to send while the body is left unread; false when `ready` is already on its way.
  virtual bool withdraw(Response* /*instead*/) { return false; }
  virtual void write(std::string_view piece) = 0;
  // The body has ended as `state` says; gives the reply. Also called, without start(), for a body
  // refused by its announced length.
  virtual Response finish(Request::BodyState state) = 0;
};

// Gives a reply body piece by piece.
class BodySource {
 public:
  virtual ~BodySource() = default;
  // Fills the front of `out` with the next bytes and says how many in `*got`, 0 at the end. A failure
  // breaks the reply off: the connection closes short of the length announced.
  virtual Status read(std::span<char> out, std::size_t* got) = 0;
};

// One reply. The transport sends exactly these headers, in this order, and the body unless the
// request was HEAD. It adds no Content-Length of its own: a handler that wants one sets it
// (`setBody` does), because some replies must go out without one.
struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Set when the connection must close after this reply (for example an unread body).
  bool closeConnection = false;
  // Set by a handler that takes the request body: the reply is then the one its finish() gives, and
  // every other field here is unused.
  std::shared_ptr<BodySink> bodySink;
  // Set instead of `body` for a body too large to hold: the transport sends its pieces, and the
  // handler sets the Content-Length.
  std::shared_ptr<BodySource> bodySource;

  // Replaces the header `name` (case-insensitive) or appends it.
  void set(std::string_view name, std::string_view value);
  void remove(std::string_view name);
  std::optional<std::string_view> header(std::string_view name) const;
  // Sets the body and a matching Content-Length.
  void setBody(std::string bytes);
};

using Handler = std::function<Response(const Request&)>;

// The plain-text error reply: "text/plain; charset=utf-8", "X-Content-Type-Options: nosniff",
// the message followed by one line feed as the body, and its length. Other headers are up to the caller.
Response errorReply(int status, std::string_view message);

bool equalsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace kavrel
