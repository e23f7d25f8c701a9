#include "router.h"

#include <gtest/gtest.h>

#include "heartbeat.h"
#include "version.h"

namespace kavrel {
namespace {

Request request(std::string method, std::string target) {
  Request r;
  r.method = std::move(method);
  r.target = std::move(target);
  return r;
}

// With a null counter the calls are not counted. The handler keeps the pointer, so the counter
// must outlive the router that holds it.
Handler named(std::string name, int* calls = nullptr) {
  return [name, calls](const Request&) {
    if (calls) ++*calls;
    Response r;
    r.setBody(name);
    return r;
  };
}

Router fixture(int* stateCalls = nullptr) {
  Router router;
  router.exact("/api/state", named("state", stateCalls));
  router.exact("/api/account", named("account"));
  router.exact("/api/heartbeat", heartbeatHandler);
  router.fallback(named("static"));
  return router;
}

TEST(Router, PathAloneChoosesTheHandler) {
  struct Case {
    const char* method;
    const char* target;
    const char* handler;
  };
  // Matches are exact: a trailing slash, a longer name or other letter case falls through to
  // "static". The query is ignored, and the method plays no part.
  static constexpr Case kCases[] = {
      {"GET", "/api/state", "state"},      {"POST", "/api/state?x=1", "state"}, {"PUT", "/api/account", "account"},
      {"GET", "/api/heartbeat?x=1", "ok"}, {"GET", "/api/state/", "static"},    {"GET", "/api/statex", "static"},
      {"GET", "/API/state", "static"},     {"GET", "/api", "static"},           {"GET", "/", "static"},
      {"FOO", "/app.html", "static"},
  };
  Router router = fixture();
  for (const Case& c : kCases) EXPECT_EQ(c.handler, router.route(request(c.method, c.target)).body) << c.target;
}

TEST(Router, UncleanPathIsRedirectedBeforeAnyHandlerRuns) {
  int stateCalls = 0;
  Router router = fixture(&stateCalls);
  // "/./api/state" cleans to a registered path, yet the reply is the redirect and the counter
  // stays at 0.
  Response r = router.route(request("POST", "/./api/state"));
  EXPECT_EQ(301, r.status);
  EXPECT_EQ("/api/state", r.header("Location").value_or(""));
  EXPECT_EQ(0, stateCalls);
  EXPECT_EQ("/api/heartbeat", router.route(request("GET", "/api//heartbeat")).header("Location").value_or(""));
}

TEST(Router, TargetsThatAreNotPaths) {
  Router router = fixture();
  Response star = router.route(request("OPTIONS", "*"));
  EXPECT_EQ(200, star.status);
  EXPECT_EQ("0", star.header("Content-Length").value_or(""));
  // A full address as the target is refused with 400, even though its path would be "/".
  EXPECT_EQ(400, router.route(request("GET", "http://127.0.0.1:17852/")).status);
}

TEST(Heartbeat, OkToEveryMethodWithoutRanges) {
  for (const char* method : {"GET", "POST", "PUT", "DELETE", "OPTIONS", "PATCH", "FOO"}) {
    Request req = request(method, "/api/heartbeat");
    // The heartbeat ignores Range: the reply stays 200 with the full two bytes.
    req.headers = {{"Range", "bytes=0-0"}};
    Response r = fixture().route(req);
    EXPECT_EQ(200, r.status) << method;
    EXPECT_EQ("ok", r.body) << method;
    EXPECT_EQ("no-store", r.header("Cache-Control").value_or(""));
    EXPECT_EQ("text/plain; charset=utf-8", r.header("Content-Type").value_or(""));
    EXPECT_EQ("2", r.header("Content-Length").value_or(""));
    EXPECT_EQ(programVersionText(), r.header("X-Kavrel-Version").value_or("")) << method;
    EXPECT_FALSE(r.header("Accept-Ranges"));
    EXPECT_FALSE(r.header("X-Content-Type-Options"));
  }
}

}  // namespace
}  // namespace kavrel
