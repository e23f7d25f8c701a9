/*
 * Exercises access control from the stored key up to the handlers that depend on it. The key file
 * is made, repaired and read back on a fake platform; a gate built on a key then judges requests
 * by key header, window cookie or one-time code. The handler tests drive the same gate through
 * whole requests and look at the status, headers and body a caller would get. Most cases sit in
 * tables whose names appear in the failure messages, and in the window-opening table the order of
 * rows matters.
 */
#include "access.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fake_platform.h"
#include "sha256.h"

namespace kavrel {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;
using namespace std::chrono_literals;

// Follows from the HOME that Fixture sets; the two must change together.
const fs::path kData = "/home/u/.local/share/Trevano/PoultryFarm/data";
const std::string kKey(64, 'a');

// Each test, or each table row that makes its own, starts with an empty platform, so no key file
// carries over.
struct Fixture {
  Fixture() { os.setEnv("HOME", "/home/u"); }
  FakePlatform os;
};

Request request(std::string method, std::string target, Headers headers = {}) {
  Request req;
  req.method = std::move(method);
  req.target = std::move(target);
  req.headers = std::move(headers);
  return req;
}

// Stands in for the guarded handler: the body "inner" in a reply proves that the wrapper let the
// request through.
Response ok(const Request&) {
  Response r;
  r.setBody("inner");
  return r;
}

TEST(AccessKey, MadeOnceAsTheUsersOwnFileAndKept) {
  Fixture f;
  std::string first, again;
  ASSERT_TRUE(loadOrCreateAccessKey(f.os, &first).isOk());
  EXPECT_EQ(64u, first.size());
  EXPECT_EQ(first, f.os.file(kData / "access.key"));
  // Readable and writable by the owner alone.
  EXPECT_EQ(0600u, f.os.modes[kData / "access.key"]);
  // The temporary file must be gone once the key is in place.
  EXPECT_FALSE(f.os.exists(kData / "access.key.tmp"));
  ASSERT_TRUE(loadOrCreateAccessKey(f.os, &again).isOk());
  EXPECT_EQ(first, again) << "a restart keeps the key, so windows left open keep their cookie";
}

// A file whose content is a valid key keeps it and only has its mode tightened; other content is
// replaced by a new key. Either way the file ends up with mode 0600 and readable by readAccessKey.
TEST(AccessKey, DamagedOrLooseKeyFiles) {
  struct Case {
    const char* name;
    std::string content;
    unsigned mode;
    bool kept;
  };
  // The rows around the valid form show that exactly 64 hexadecimal digits are accepted: 63 are
  // too few, a trailing line feed is not trimmed, and 'g' is just past the last hexadecimal
  // letter.
  const Case kCases[] = {
      {"a good key opened to others", std::string(64, 'b'), 0644, true},
      {"too short", std::string(63, 'b'), 0600, false},
      {"a line feed after it", std::string(64, 'b') + "\n", 0600, false},
      {"not hexadecimal", std::string(64, 'g'), 0600, false},
      {"empty", "", 0600, false},
  };
  for (const Case& c : kCases) {
    Fixture f;
    f.os.addFile(kData / "access.key", c.content, c.mode);
    std::string key;
    ASSERT_TRUE(loadOrCreateAccessKey(f.os, &key).isOk()) << c.name;
    // Compares two truths: a kept key equals the old content, and a replaced one must differ from
    // it.
    EXPECT_EQ(c.kept, key == c.content) << c.name;
    EXPECT_EQ(key, f.os.file(kData / "access.key")) << c.name;
    EXPECT_EQ(0600u, f.os.modes[kData / "access.key"]) << c.name;
    std::string read;
    EXPECT_TRUE(readAccessKey(f.os, &read).isOk()) << c.name;
    EXPECT_EQ(key, read) << c.name;
  }
}

TEST(AccessKey, NoRandomSourceNoKey) {
  Fixture f;
  // With the random source failing, creation must report the failure and leave no key file that a
  // later start could pick up.
  f.os.failNext(Op::randomBytes);
  std::string key;
  EXPECT_FALSE(loadOrCreateAccessKey(f.os, &key).isOk());
  EXPECT_FALSE(f.os.exists(kData / "access.key"));
  AccessGate gate(f.os, "");
  EXPECT_FALSE(gate.fromOwnerOrWindow(request("GET", "/api/state", {{"X-Kavrel-Key", ""}})));
  EXPECT_FALSE(
      gate.fromOwnerOrWindow(request("GET", "/api/state", {{"Cookie", "kavrel_access=" + windowCookieValue("")}})));
}

// The header carrying the key counts as owner and as window, while the cookie counts as window
// only. Each row checks the gate's two answers and then the two handler wrappers, so that gate and
// wrappers can't drift apart.
TEST(AccessGate, KeyHeaderAndWindowCookie) {
  Fixture f;
  AccessGate gate(f.os, kKey);
  const std::string cookie = windowCookieValue(kKey);
  struct Case {
    const char* name;
    Headers headers;
    bool owner;
    bool window;
  };
  // A repeated key header is refused even when both values are right, so the result never depends
  // on which one is read. Key and cookie are not interchangeable: either one in the other's place
  // is refused.
  const Case kCases[] = {
      {"nothing", {}, false, false},
      {"the key", {{"X-Kavrel-Key", kKey}}, true, true},
      {"the key, header name in other case", {{"x-kavrel-key", kKey}}, true, true},
      {"another key", {{"X-Kavrel-Key", std::string(64, 'b')}}, false, false},
      {"the key cut short", {{"X-Kavrel-Key", kKey.substr(1)}}, false, false},
      {"the key twice", {{"X-Kavrel-Key", kKey}, {"X-Kavrel-Key", kKey}}, false, false},
      {"a wrong key, then the key", {{"X-Kavrel-Key", "x"}, {"X-Kavrel-Key", kKey}}, false, false},
      {"the cookie", {{"Cookie", "kavrel_access=" + cookie}}, false, true},
      {"the cookie among others", {{"Cookie", "a=1; kavrel_access=" + cookie + "; b=2"}}, false, true},
      {"the key as the cookie", {{"Cookie", "kavrel_access=" + kKey}}, false, false},
      {"the cookie under another name", {{"Cookie", "access=" + cookie}}, false, false},
      {"the cookie as the key", {{"X-Kavrel-Key", cookie}}, false, false},
      {"a wrong cookie", {{"Cookie", "kavrel_access=" + std::string(64, '0')}}, false, false},
  };
  for (const Case& c : kCases) {
    Request req = request("GET", "/api/state", c.headers);
    EXPECT_EQ(c.owner, gate.fromOwner(req)) << c.name;
    EXPECT_EQ(c.window, gate.fromOwnerOrWindow(req)) << c.name;
    // The wrapped handler leaves the status at 200, so 403 can only come from the wrapper.
    EXPECT_EQ(c.owner ? 200 : 403, ownerOnly(gate, ok)(req).status) << c.name;
    Response r = ownerOrWindow(gate, ok)(req);
    EXPECT_EQ(c.window ? "inner" : "{\"error\":\"forbidden\"}\n", r.body) << c.name;
    // A refusal must not be cached, or a window could be shown it again after it has gained
    // access.
    if (!c.window) {
      EXPECT_EQ("no-store", r.header("Cache-Control").value_or("")) << c.name;
    }
  }
}

TEST(AccessGate, CodesServeOnceAndExpire) {
  Fixture f;
  auto now = std::chrono::steady_clock::time_point{} + 1h;
  // The clock reads `now` by reference, so moving the variable moves the gate's time without
  // waiting.
  AccessGate gate(f.os, kKey, [&] { return now; });
  std::string used = gate.newCode(), late = gate.newCode(), kept = gate.newCode();
  EXPECT_EQ(64u, used.size());
  EXPECT_EQ(3u, (std::set<std::string>{used, late, kept}.size()));
  EXPECT_TRUE(gate.redeem(used));
  EXPECT_FALSE(gate.redeem(used)) << "a code serves once";
  EXPECT_FALSE(gate.redeem(std::string(64, '0')));
  EXPECT_FALSE(gate.redeem(""));
  // All three codes were made at the same moment. One second before the lifetime ends `kept` still
  // works; one second later the age equals the lifetime exactly and `late` is refused, so the
  // limit itself is already too old.
  now += kCodeLifetime - 1s;
  EXPECT_TRUE(gate.redeem(kept));
  now += 1s;
  EXPECT_FALSE(gate.redeem(late)) << "a code is good for a limited time only";
}

TEST(AccessGate, OpeningTheWindowSetsTheCookieForAGoodCodeOnly) {
  Fixture f;
  AccessGate gate(f.os, kKey);
  Handler open = openWindowHandler(gate);
  std::string code = gate.newCode();
  const std::string cookie = "kavrel_access=" + windowCookieValue(kKey) + "; HttpOnly; SameSite=Strict; Path=/";
  struct Case {
    const char* name;
    std::string target;
    bool cookie;
  };
  // The rows share one gate and one code and must run in this order: the first spends the code,
  // which is what makes the second fail.
  const Case kCases[] = {
      {"a good code", "/open?code=" + code, true},
      {"the same code again", "/open?code=" + code, false},
      {"an unknown code", "/open?code=" + std::string(64, 'f'), false},
      {"no code", "/open", false},
  };
  for (const Case& c : kCases) {
    Response r = open(request("GET", c.target));
    // Every case redirects to the same place, so the cookie header is the only difference between
    // a good code and a bad one.
    EXPECT_EQ(303, r.status) << c.name;
    EXPECT_EQ("/", r.header("Location").value_or("")) << c.name;
    EXPECT_EQ("no-store", r.header("Cache-Control").value_or("")) << c.name;
    EXPECT_EQ(c.cookie ? cookie : "", r.header("Set-Cookie").value_or("")) << c.name;
  }
}

TEST(AccessGate, ASecondStartGetsACodeWithTheKeyOnly) {
  Fixture f;
  AccessGate gate(f.os, kKey);
  Handler window = windowCodeHandler(gate);
  EXPECT_EQ(403, window(request("POST", "/api/window")).status);
  EXPECT_EQ(403,
            window(request("POST", "/api/window", {{"Cookie", "kavrel_access=" + windowCookieValue(kKey)}})).status)
      << "a page cannot make itself more windows";
  Response r = window(request("POST", "/api/window", {{"X-Kavrel-Key", kKey}}));
  // Later lines cut the body at fixed places, so a wrong reply ends the test here.
  ASSERT_EQ(200, r.status);
  // The prefix is 9 characters long, so the 64-character code starts at index 9. Redeeming it on
  // the same gate shows that it is a live code and not just text of the right shape.
  ASSERT_EQ(R"({"code":")", r.body.substr(0, 9));
  EXPECT_TRUE(gate.redeem(r.body.substr(9, 64)));
}

TEST(AccessGate, TheChallengeNeverGivesTheCookie) {
  Fixture f;
  AccessGate gate(f.os, kKey);
  Handler hello = helloHandler(gate);
  // 64 hexadecimal digits stand for the 32 bytes a challenge must have.
  const std::string nonce(64, '1');
  Response r = hello(request("GET", "/api/hello?nonce=" + nonce));
  ASSERT_EQ(200, r.status);
  EXPECT_EQ(challengeAnswer(kKey, nonce), r.body);
  // Another key gives another answer to the same nonce, so the reply shows which key the host
  // holds without containing it.
  EXPECT_NE(challengeAnswer(std::string(64, 'b'), nonce), r.body);
  EXPECT_EQ(r.body.find(kKey), std::string::npos);
  // Whatever a caller asks, the answer is never the cookie: a challenge must be 32 bytes of hexadecimal.
  for (const std::string& target :
       {std::string("/api/hello?nonce=") + toHex(std::string_view("kavrel window")), std::string("/api/hello?nonce="),
        std::string("/api/hello"), "/api/hello?nonce=" + std::string(64, 'z'), "/api/hello?nonce=" + nonce + "00"}) {
    // The refused nonces are, in turn, 13 bytes instead of 32, empty, absent, the right length but
    // not hexadecimal, and one byte too long.
    Response bad = hello(request("GET", target));
    EXPECT_EQ(400, bad.status) << target;
    EXPECT_EQ(bad.body.find(windowCookieValue(kKey)), std::string::npos) << target;
  }
  // Calls the function directly, past the handler's length check: even for this input the answer
  // differs from the cookie, so the separation does not rest on that check alone.
  EXPECT_NE(windowCookieValue(kKey), challengeAnswer(kKey, toHex(std::string_view("kavrel window"))));
}

TEST(JsonPostsOnly, ContentTypes) {
  struct Case {
    const char* method;
    std::optional<std::string> type;
    int status;
  };
  // The media type is compared whole and without regard to case, and its parameters are ignored.
  // "application/jsonx" rules out a prefix match, and JSON named only in the charset rules out a
  // search through the whole value. The plain text, urlencoded and multipart types are the ones an
  // HTML form can post.
  const Case kCases[] = {
      {"POST", "application/json", 200},
      {"POST", "application/json; charset=utf-8", 200},
      {"POST", "Application/JSON;charset=UTF-8", 200},
      {"POST", "text/plain", 415},
      {"POST", "text/plain; charset=application/json", 415},
      {"POST", "application/x-www-form-urlencoded", 415},
      {"POST", "multipart/form-data; boundary=x", 415},
      {"POST", "application/jsonx", 415},
      {"POST", "", 415},
      {"POST", std::nullopt, 415},
      {"GET", std::nullopt, 200},
      {"PUT", "text/plain", 200},  // left to the document's own refusal
  };
  for (const Case& c : kCases) {
    Headers headers;
    // No value means that the header is left out, which is a different case from a header with an
    // empty value; a POST is refused for both.
    if (c.type) headers.emplace_back("Content-Type", *c.type);
    Response r = jsonPostsOnly(ok)(request(c.method, "/api/state", headers));
    EXPECT_EQ(c.status, r.status) << c.method << " " << c.type.value_or("(none)");
    if (c.status == 415) {
      EXPECT_EQ("no-store", r.header("Cache-Control").value_or(""));
    }
  }
}

}  // namespace
}  // namespace kavrel
