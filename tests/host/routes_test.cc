/*
 * Sends requests through the complete route table, over a fake platform, and checks who may reach
 * which route and what ends up on disk. A Host holds the platform, backup keeper, access gate and
 * handler, and its send method plays the transport, feeding a request body to the sink when the
 * reply asks for one. Most tests build a new Host per case, so files left by one cannot hide a
 * fault in the next. The refusal tests check the stored files or folders as well as the status,
 * because a 403 sent after a write would be too late.
 */
#include "routes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "asset_bundle.h"
#include "fake_platform.h"

namespace kavrel {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

const std::string kKey(64, 'a');
// What the program's own page sends when it saves: matching Host and Origin, a JSON type and the
// right key. It copies kKey, which must therefore stay defined above it.
const Headers kOurPage = {{"Host", "127.0.0.1:17852"},
                          {"Origin", "http://127.0.0.1:17852"},
                          {"Content-Type", "application/json"},
                          {"X-Kavrel-Key", kKey}};

// The host's own table over a Linux user with a Documents folder; requests go through it as the
// transport sends them, the body in one piece.
struct Host {
  // The body runs after the members below are initialised, so the routes are already built when
  // HOME is set.
  Host() {
    os.setEnv("HOME", "/home/u");
    os.addFolder("/home/u/Documents");
  }

  Response send(std::string method, std::string target, Headers headers, std::string_view body = "") {
    Request req;
    req.method = std::move(method);
    req.target = std::move(target);
    req.headers = std::move(headers);
    Response r = handler(req);
    // A reply carrying a sink is not the answer yet. The body goes in through start, write and
    // finish, in that order, and finish gives the real response. Without a sink the first reply
    // stands and the body is never delivered, as when a request is refused on its headers.
    if (std::shared_ptr<BodySink> sink = std::move(r.bodySink)) {
      // The callback does nothing, since the body comes in one piece and there is no paused sender
      // to wake.
      sink->start([] {});
      sink->write(body);
      r = sink->finish(Request::BodyState::kComplete);
    }
    return r;
  }

  // Every file in the backup folder, by name.
  std::map<std::string, std::string> backupCopies() const {
    std::map<std::string, std::string> found;
    for (const auto& [path, bytes] : os.files)
      if (path.parent_path() == backupFolder) found[path.filename().string()] = bytes;
    return found;
  }

  // The order matters: backups and gate are built from os, and the routes from all three. Members
  // are initialised from top to bottom and destroyed in reverse, so what the handler refers to
  // outlives it.
  FakePlatform os;
  BackupKeeper backups{os};
  AccessGate gate{os, kKey};
  Handler handler = hostHandler(buildRoutes(os, backups, gate));
  const fs::path data = "/home/u/.local/share/Trevano/PoultryFarm/data";
  const fs::path backupFolder = "/home/u/Documents/Kavrel Poultry Farm/Backups";
};

TEST(Routes, ForeignPagesReachNoDocument) {
  struct Case {
    const char* method;
    const char* path;
    Headers headers;
  };
  // Each case has a foreign Host or Origin. An Origin of "null" counts as foreign, and so does
  // localhost on another port.
  const Case kCases[] = {
      {"POST", "/api/state", {{"Host", "127.0.0.1:17852"}, {"Origin", "https://evil.example"}}},
      {"POST", "/api/account", {{"Host", "127.0.0.1:17852"}, {"Origin", "null"}}},
      {"GET", "/api/state", {{"Host", "evil.example:17852"}}},
      {"GET", "/api/account?x=1", {{"Host", "127.0.0.1:17852"}, {"Origin", "http://localhost:8080"}}},
      {"GET", "/api/about", {{"Host", "evil.example:17852"}}},  // the data folder names the user
  };
  for (const Case& c : kCases) {
    Host host;
    Response r = host.send(c.method, c.path, c.headers, R"({"stolen":true})");
    EXPECT_EQ(403, r.status) << c.method << " " << c.path;
    EXPECT_TRUE(host.os.files.empty()) << c.path;
    // Even creating the folder would show that the request got past the check.
    EXPECT_FALSE(host.os.folders.contains(host.data)) << c.path << ": the data folder was touched";
  }
}

TEST(Routes, OnlyTheFarmIsCopiedToTheBackups) {
  Host host;
  // Two saves with a copy attempt after each give the account every chance to show up among the
  // backups.
  for (const char* doc : {R"({"v":1})", R"({"v":2})"}) {
    EXPECT_EQ(200, host.send("POST", "/api/account", kOurPage, doc).status);
    host.backups.copyPending().ignoreError();  // the folder is looked at below
  }
  EXPECT_TRUE(host.backupCopies().empty());
  EXPECT_EQ(R"({"v":2})", host.os.file(host.data / "account.json"));

  for (const char* doc : {R"({"farm":1})", R"({"farm":2})"}) {
    EXPECT_EQ(200, host.send("POST", "/api/state", kOurPage, doc).status);
    host.backups.copyPending().ignoreError();  // the folder is looked at below
  }
  // Comparing the whole map also rules out extra files. Two saves leave one copy, holding the
  // first document, while state.json holds the second.
  EXPECT_EQ((std::map<std::string, std::string>{{"farm-2026-01-01-0900.json", R"({"farm":1})"}}), host.backupCopies());
  EXPECT_EQ(R"({"farm":2})", host.os.file(host.data / "state.json"));
}

TEST(Routes, TheFilesRouteServesTheBundle) {
  Host host;
  const std::string page(findBundleFile("app.html").value());
  // "/" is another name for the page, and a query does not change which file is served.
  for (const char* path : {"/", "/app.html", "/?v=2"}) {
    Response r = host.send("GET", path, {{"Host", "127.0.0.1:17852"}});
    EXPECT_EQ(200, r.status) << path;
    EXPECT_EQ(page, r.body) << path;
    EXPECT_EQ("text/html; charset=utf-8", r.header("Content-Type").value_or("")) << path;
  }
  // Bundle files and the heartbeat are answered without a key, and here even without a Host
  // header.
  Response script = host.send("GET", "/poultry-app.js", {});
  EXPECT_EQ(findBundleFile("poultry-app.js").value(), script.body);
  EXPECT_EQ(404, host.send("GET", "/favicon.ico", {}).status);
  EXPECT_EQ("ok", host.send("POST", "/api/heartbeat", {}).body);
  EXPECT_TRUE(host.os.files.empty());
}

TEST(Routes, OtherSitesGetNothingButOurPage) {
  struct Case {
    const char* name;
    const char* method;
    const char* path;
    Headers fetch;  // the Fetch Metadata the browser sends
    int status;
  };
  // A link from another site may open the page itself, as "/" or "/app.html", but only as a
  // top-level document: the same navigation into an iframe gets 403, and so does a link to a
  // document route. "Cross-Site" shows that letter case does not matter. "//api/state" gets 403
  // rather than 301, so this check comes before the redirect to the clean path.
  const Case kCases[] = {
      {"farm, no-cors", "GET", "/api/state", {{"Sec-Fetch-Site", "cross-site"}, {"Sec-Fetch-Mode", "no-cors"}}, 403},
      {"account from a sibling site", "GET", "/api/account", {{"Sec-Fetch-Site", "same-site"}}, 403},
      {"script", "GET", "/poultry-app.js", {{"Sec-Fetch-Site", "cross-site"}, {"Sec-Fetch-Dest", "script"}}, 403},
      {"heartbeat", "POST", "/api/heartbeat", {{"Sec-Fetch-Site", "Cross-Site"}, {"Sec-Fetch-Mode", "no-cors"}}, 403},
      {"unclean path", "GET", "//api/state", {{"Sec-Fetch-Site", "cross-site"}}, 403},
      {"page in a frame",
       "GET",
       "/",
       {{"Sec-Fetch-Site", "cross-site"}, {"Sec-Fetch-Mode", "navigate"}, {"Sec-Fetch-Dest", "iframe"}},
       403},
      {"link to the farm",
       "GET",
       "/api/state",
       {{"Sec-Fetch-Site", "cross-site"}, {"Sec-Fetch-Mode", "navigate"}, {"Sec-Fetch-Dest", "document"}},
       403},
      {"link to the program",
       "GET",
       "/",
       {{"Sec-Fetch-Site", "cross-site"}, {"Sec-Fetch-Mode", "navigate"}, {"Sec-Fetch-Dest", "document"}},
       200},
      {"link to the page by name",
       "GET",
       "/app.html?from=x",
       {{"Sec-Fetch-Site", "same-site"}, {"Sec-Fetch-Mode", "navigate"}, {"Sec-Fetch-Dest", "document"}},
       200},
      {"our own page", "GET", "/api/state", {{"Sec-Fetch-Site", "same-origin"}, {"Sec-Fetch-Mode", "cors"}}, 200},
      {"address typed by the user", "GET", "/", {{"Sec-Fetch-Site", "none"}, {"Sec-Fetch-Mode", "navigate"}}, 200},
      {"no Fetch Metadata", "GET", "/api/state", {}, 200},
  };
  for (const Case& c : kCases) {
    Host host;
    Headers headers = c.fetch;
    headers.emplace_back("Host", "127.0.0.1:17852");
    // With the right Host and key on each request, only the Fetch Metadata can be the reason for a
    // refusal.
    headers.emplace_back("X-Kavrel-Key", kKey);
    Response r = host.send(c.method, c.path, headers);
    EXPECT_EQ(c.status, r.status) << c.name;
    if (c.status == 403) {
      // A stored 403 could otherwise be shown again when the user later opens the same address
      // properly.
      EXPECT_EQ("no-store", r.header("Cache-Control").value_or("")) << c.name;
      EXPECT_FALSE(host.os.folders.contains(host.data)) << c.name << ": the data folder was touched";
    }
  }
}

TEST(Routes, DocumentsAnswerOnlyToTheKeyOrTheWindow) {
  // The cookie holds a value derived from the key, not the key itself; the case that sends the
  // bare key as the cookie is refused.
  const std::string cookie = "kavrel_access=" + windowCookieValue(kKey);
  struct Credentials {
    const char* name;
    Headers headers;
    bool allowed;
  };
  const Credentials kCredentials[] = {
      {"nothing", {}, false},
      {"another key", {{"X-Kavrel-Key", std::string(64, 'b')}}, false},
      {"an empty key", {{"X-Kavrel-Key", ""}}, false},
      {"another cookie", {{"Cookie", "kavrel_access=" + std::string(64, 'b')}}, false},
      {"the key as the cookie", {{"Cookie", "kavrel_access=" + kKey}}, false},
      {"the key", {{"X-Kavrel-Key", kKey}}, true},
      {"the window's cookie", {{"Cookie", cookie}}, true},
  };
  struct Call {
    const char* method;
    int allowedStatus;
  };
  // PUT and DELETE give 405 only to callers with valid credentials. The others get 403, so access
  // is decided before the method is looked at.
  const Call kCalls[] = {{"GET", 200}, {"POST", 200}, {"PUT", 405}, {"DELETE", 405}};
  // Two paths, four methods and seven sets of credentials make 56 combinations, each on a new Host
  // with both documents already stored.
  for (const char* path : {"/api/state", "/api/account"})
    for (const Call& call : kCalls)
      for (const Credentials& c : kCredentials) {
        Host host;
        host.os.addFile(host.data / "state.json", R"({"farm":"stored"})");
        host.os.addFile(host.data / "account.json", R"({"name":"stored"})");
        // Taken before the request, so that a refused one can be shown to have left names and
        // contents as they were. Allowed calls are not compared, since a POST is meant to change
        // them.
        std::map<fs::path, std::string> before = host.os.files;
        Headers headers = c.headers;
        headers.emplace_back("Host", "127.0.0.1:17852");
        headers.emplace_back("Content-Type", "application/json");
        Response r = host.send(call.method, path, headers, R"({"replaced":true})");
        std::string what = std::string(call.method) + " " + path + " with " + c.name;
        EXPECT_EQ(c.allowed ? call.allowedStatus : 403, r.status) << what;
        if (!c.allowed) {
          // The refusal must not carry any of the stored document in its body.
          EXPECT_EQ(r.body.find("stored"), std::string::npos) << what;
          EXPECT_EQ(before, host.os.files) << what;
        }
      }
}

// Follows the whole exchange: a caller with the key asks for a code, the browser opens the address
// holding that code, and the cookie it gets back opens the documents without the key.
TEST(Routes, ANewWindowGetsInThroughItsCode) {
  Host host;
  host.os.addFile(host.data / "state.json", R"({"farm":"stored"})");
  const Headers plain = {{"Host", "127.0.0.1:17852"}};
  Response code = host.send("POST", "/api/window", {{"Host", "127.0.0.1:17852"}, {"X-Kavrel-Key", kKey}});
  ASSERT_EQ(200, code.status);
  // The 64 characters of the code start at offset 9 of the body, so a change to the reply's layout
  // must be followed here and in the second use below.
  std::string open = "/open?code=" + code.body.substr(9, 64);
  // Refused before the exchange with the same Host, so the later 200 can only come from the
  // cookie.
  EXPECT_EQ(403, host.send("GET", "/api/state", plain).status);
  Response first = host.send("GET", open, {{"Host", "127.0.0.1:17852"}, {"Sec-Fetch-Site", "none"}});
  EXPECT_EQ(303, first.status);
  std::string setCookie(first.header("Set-Cookie").value_or(""));
  // Keeps the name and value in front of the first ";", the part a browser sends back; the
  // attributes after it stay with the browser.
  std::string cookie = setCookie.substr(0, setCookie.find(';'));
  EXPECT_EQ(200, host.send("GET", "/api/state", {{"Host", "127.0.0.1:17852"}, {"Cookie", cookie}}).status);
  EXPECT_FALSE(host.send("GET", open, plain).header("Set-Cookie")) << "a code serves once";
  // Another site cannot hand the browser a code of its own making.
  Response fresh = host.send("POST", "/api/window", {{"Host", "127.0.0.1:17852"}, {"X-Kavrel-Key", kKey}});
  // This code has not been used, so the refusal comes from the cross-site headers and not from the
  // rule that a code serves once. The same headers are let through for "/", which hands out no
  // cookie.
  Response linked = host.send("GET", "/open?code=" + fresh.body.substr(9, 64),
                              {{"Host", "127.0.0.1:17852"},
                               {"Sec-Fetch-Site", "cross-site"},
                               {"Sec-Fetch-Mode", "navigate"},
                               {"Sec-Fetch-Dest", "document"}});
  EXPECT_EQ(403, linked.status);
  EXPECT_FALSE(linked.header("Set-Cookie"));
}

// These three types are the ones an HTML form can send, and a browser lets another site's page
// post them without asking the server first. Requiring JSON closes that way in.
TEST(Routes, ADocumentSaveMustBeJson) {
  for (const char* path : {"/api/state", "/api/account"})
    for (const char* type : {"text/plain", "application/x-www-form-urlencoded", "multipart/form-data; boundary=b"}) {
      Host host;
      host.os.addFile(host.data / "state.json", R"({"farm":"stored"})");
      host.os.addFile(host.data / "account.json", R"({"name":"stored"})");
      std::map<fs::path, std::string> before = host.os.files;
      // Host and key are right, so the content type alone leads to the 415.
      Response r =
          host.send("POST", path, {{"Host", "127.0.0.1:17852"}, {"X-Kavrel-Key", kKey}, {"Content-Type", type}},
                    R"({"replaced":true})");
      EXPECT_EQ(415, r.status) << path << " " << type;
      EXPECT_EQ(before, host.os.files) << path << " " << type;
    }
}

}  // namespace
}  // namespace kavrel
