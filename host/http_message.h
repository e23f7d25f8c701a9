#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavrel {

// One HTTP request as the transport received it. The transport reads the whole body (up to
// kMaxBody bytes) before a handler runs; `bodyState` says whether that went well.
struct Request {
  enum class BodyState { kComplete, kTooLarge, kBroken };

  std::string method;  // as sent, case kept ("GET", "get" and "FOO" all arrive as they are)
  std::string target;  // the raw request-target: path, then "?" and the query if any
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  BodyState bodyState = BodyState::kComplete;

  // The value of the first header named `name` (case-insensitive), if any.
  std::optional<std::string_view> header(std::string_view name) const;
  // The part of `target` before "?".
  std::string_view path() const;
  // The part of `target` after "?", empty when there is none.
  std::string_view query() const;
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

// The largest request body the host reads; a longer one is refused whole.
inline constexpr std::size_t kMaxBody = 32u * 1024 * 1024;

}  // namespace kavrel
