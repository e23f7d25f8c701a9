/*
 * Checks how a response and the facts of its request turn into the head sent on the wire. Each
 * case compares three results: the exact bytes, whether the body follows, and whether the
 * connection closes afterwards. The last two are separate from the bytes, since a connection can
 * close without a header saying so.
 */
#include "reply_head.h"

#include <gtest/gtest.h>

namespace kavrel {
namespace {

// setBody also sets Content-Length, which the responses that assign body directly do without.
Response withBody(int status = 200) {
  Response r;
  r.status = status;
  r.setBody("ok");
  return r;
}

TEST(ReplyHead, StatusLineHeadersAndTheCloseRule) {
  Response noLength;
  noLength.body = "streamed";
  Response refused = withBody(400);
  refused.closeConnection = true;
  Response ownConnection = withBody();
  ownConnection.set("Connection", "keep-alive");
  ownConnection.closeConnection = true;
  // The carriage return and the line feed each become a space, so the value stays on one line and
  // cannot start a header of its own.
  Response broken;
  broken.set("X-Note", "one\r\nInjected: two");
  broken.set("Content-Length", "0");
  Response noContent;
  noContent.status = 204;
  struct Case {
    const char* name;
    Response res;
    Asked asked;
    const char* head;
    bool withBody;
    bool close;
  };
  // An empty Asked stands for a plain HTTP/1.1 request that keeps the connection. Without a
  // length, only closing marks the end of a body, so that case closes; HEAD and 204 send no body
  // and stay open. A Connection header set by the handler is kept as it is, yet the connection
  // still closes.
  const Case kCases[] = {
      {"kept alive", withBody(), {}, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n", true, false},
      {"the client closes",
       withBody(),
       {.keepAlive = false},
       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n",
       true,
       true},
      {"a body left unread",
       withBody(),
       {.bodyUnread = true},
       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n",
       true,
       true},
      {"the handler closes",
       refused,
       {},
       "HTTP/1.1 400 Bad Request\r\nContent-Length: 2\r\nConnection: close\r\n\r\n",
       true,
       true},
      {"the handler's own Connection header",
       ownConnection,
       {},
       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: keep-alive\r\n\r\n",
       true,
       true},
      {"HTTP/1.0", withBody(), {.version = 10}, "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\n", true, true},
      {"a body without a length", noLength, {}, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", true, true},
      {"HEAD needs no length", noLength, {.head = true}, "HTTP/1.1 200 OK\r\n\r\n", false, false},
      {"204 has no body", noContent, {}, "HTTP/1.1 204 No Content\r\n\r\n", false, false},
      {"a line break in a value",
       broken,
       {},
       "HTTP/1.1 200 OK\r\nX-Note: one  Injected: two\r\nContent-Length: 0\r\n\r\n",
       true,
       false},
  };
  for (const Case& c : kCases) {
    ReplyHead head = replyHead(c.res, c.asked);
    EXPECT_EQ(c.head, head.bytes) << c.name;
    EXPECT_EQ(c.withBody, head.withBody) << c.name;
    EXPECT_EQ(c.close, head.close) << c.name;
  }
}

}  // namespace
}  // namespace kavrel
