#pragma once

#include <string>

#include "http_message.h"

namespace kavrel {

// What of the request decides how its reply goes out.
struct Asked {
  unsigned version = 11;    // 10 for HTTP/1.0, 11 for HTTP/1.1
  bool head = false;        // a HEAD request: the reply's body is never sent
  bool keepAlive = true;    // the client's wish, as its Connection header and version say
  bool bodyUnread = false;  // some of the request's body is still on the connection
};

// The head of one reply: its status line and the handler's headers, the empty line after them, whether its
// body follows, and whether the connection closes after it.
struct ReplyHead {
  std::string bytes;
  bool withBody = false;
  bool close = false;
};

// Writes the head of `res` as an answer to what was `asked`. The connection closes after an unread body,
// after HTTP/1.0, when the client or the handler wants it, and when a body has no length to frame it; an
// HTTP/1.1 reply then says so with "Connection: close" unless the handler set a Connection header itself.
ReplyHead replyHead(const Response& res, const Asked& asked);

}  // namespace kavrel
