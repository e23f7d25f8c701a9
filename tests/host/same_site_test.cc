/*
 * Feeds isSameSite a table of Host and Origin headers, then wraps a counting handler in
 * sameSiteOnly to see that a refused request gets a 403 and stops there. Requests are built in
 * memory, with no server involved.
 */
#include "same_site.h"

#include <gtest/gtest.h>

namespace kavrel {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

TEST(SameSite, HostAndOrigin) {
  struct Case {
    const char* name;
    Headers headers;
    bool allowed;
  };
  const Case kCases[] = {
      {"our address, no origin", {{"Host", "127.0.0.1:17852"}}, true},
      {"localhost, no origin", {{"Host", "localhost:17852"}}, true},
      {"our page", {{"Host", "127.0.0.1:17852"}, {"Origin", "http://127.0.0.1:17852"}}, true},
      {"our page by name", {{"host", "localhost:17852"}, {"origin", "http://localhost:17852"}}, true},
      {"no host", {}, false},
      {"rebound name", {{"Host", "evil.example:17852"}}, false},
      {"host without port", {{"Host", "127.0.0.1"}}, false},
      {"other port", {{"Host", "127.0.0.1:80"}}, false},
      {"foreign page", {{"Host", "127.0.0.1:17852"}, {"Origin", "https://evil.example"}}, false},
      {"opaque origin", {{"Host", "127.0.0.1:17852"}, {"Origin", "null"}}, false},
      {"https origin", {{"Host", "127.0.0.1:17852"}, {"Origin", "https://127.0.0.1:17852"}}, false},
      {"origin with path", {{"Host", "127.0.0.1:17852"}, {"Origin", "http://127.0.0.1:17852/"}}, false},
      {"two hosts", {{"Host", "127.0.0.1:17852"}, {"Host", "evil.example"}}, false},
      {"two origins",
       {{"Host", "127.0.0.1:17852"}, {"Origin", "http://127.0.0.1:17852"}, {"Origin", "https://evil.example"}},
       false},
  };
  for (const Case& c : kCases) {
    Request req;
    req.method = "POST";
    req.target = "/api/state";
    req.headers = c.headers;
    EXPECT_EQ(c.allowed, isSameSite(req)) << c.name;
  }
}

TEST(SameSite, ForeignRequestNeverReachesTheDocument) {
  // Counts runs of the inner handler: 0 after the foreign request, then 1 once the same wrapped
  // handler gets the request without its Origin, so the refusal came from the headers.
  int calls = 0;
  Handler guarded = sameSiteOnly([&calls](const Request&) {
    ++calls;
    return Response{};
  });
  Request req;
  req.method = "POST";
  req.target = "/api/state";
  req.headers = {{"Host", "127.0.0.1:17852"}, {"Origin", "https://evil.example"}};
  Response r = guarded(req);
  EXPECT_EQ(0, calls);
  EXPECT_EQ(403, r.status);
  EXPECT_EQ("{\"error\":\"forbidden\"}\n", r.body);
  EXPECT_EQ("no-store", r.header("Cache-Control").value_or(""));
  EXPECT_EQ("text/plain; charset=utf-8", r.header("Content-Type").value_or(""));

  req.headers = {{"Host", "127.0.0.1:17852"}};
  guarded(req);
  EXPECT_EQ(1, calls);
}

}  // namespace
}  // namespace kavrel
