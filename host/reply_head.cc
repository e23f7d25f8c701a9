#include "reply_head.h"

#include <boost/beast/http/status.hpp>

namespace kavrel {

namespace http = boost::beast::http;

namespace {

// Header values come from handlers; a stray line break must not end the header early.
void appendHeaderText(std::string& out, std::string_view text) {
  for (char c : text) out += (c == '\r' || c == '\n') ? ' ' : c;
}

}  // namespace

ReplyHead replyHead(const Response& res, const Asked& asked) {
  ReplyHead head;
  const bool bodyAllowed = !(res.status / 100 == 1 || res.status == 204 || res.status == 304);
  head.withBody = !asked.head && bodyAllowed;
  head.close = res.closeConnection || asked.bodyUnread || asked.version < 11 || !asked.keepAlive;
  // Without a length the body can only be framed by closing the connection after it.
  if (head.withBody && !res.header("Content-Length")) head.close = true;

  std::string& out = head.bytes;
  out = asked.version < 11 ? "HTTP/1.0 " : "HTTP/1.1 ";
  out += std::to_string(res.status);
  out += ' ';
  out += http::obsolete_reason(http::int_to_status(static_cast<unsigned>(res.status)));
  out += "\r\n";
  for (const auto& [name, value] : res.headers) {
    appendHeaderText(out, name);
    out += ": ";
    appendHeaderText(out, value);
    out += "\r\n";
  }
  if (head.close && asked.version >= 11 && !res.header("Connection")) out += "Connection: close\r\n";
  out += "\r\n";
  return head;
}

}  // namespace kavrel
