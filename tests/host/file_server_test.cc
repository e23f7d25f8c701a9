/*
 * Requests are built as plain values and passed straight to the function that staticHandler
 * returns, so status, headers and body are checked without a socket. Most tests go through get,
 * which serves the small in-memory map kFiles by way of lookup, and read headers through header,
 * which turns an absent one into "-". The content type rules are also checked directly through
 * contentTypeFor. The last test swaps the map for the built-in bundle and compares what comes back
 * with the bundle's own list.
 */
#include "file_server.h"

#include <gtest/gtest.h>

#include <map>

#include "asset_bundle.h"

namespace kavrel {
namespace {

// 42 bytes, so every range is easy to check by eye.
constexpr std::string_view kScript = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOP";

// std::less<> lets lookup search with a string_view without building a string first. The map lives
// as long as the program, which the views handed out by lookup depend on. Adding or renaming a
// file here can change the not-found and redirect cases below.
const std::map<std::string, std::string, std::less<>> kFiles = {
    {"app.html", "<!doctype html><title>page</title>"},
    {"poultry-app.js", std::string(kScript)},
    {"manifest.webmanifest", "{\n  \"name\": \"মুরগী\"\n}\n"},
};

// The returned view points into kFiles and copies nothing. An empty result is what the handler
// turns into a 404.
std::optional<std::string_view> lookup(std::string_view name) {
  auto it = kFiles.find(name);
  if (it == kFiles.end()) return std::nullopt;
  return it->second;
}

// The target is passed on as written, with its query and percent escapes, because splitting and
// decoding it is part of what is tested. A handler is made anew for each call.
Response get(std::string target, std::vector<std::pair<std::string, std::string>> headers = {},
             std::string method = "GET") {
  Request req;
  req.method = std::move(method);
  req.target = std::move(target);
  req.headers = std::move(headers);
  return staticHandler(lookup)(req);
}

// "-" marks an absent header, so an expectation of "-" fails for a header that is present but
// empty.
std::string header(const Response& r, std::string_view name) { return std::string(r.header(name).value_or("-")); }

// Four methods times four targets give 16 requests with one and the same answer: "/" stands for
// app.html, the query does not take part in the lookup, and even an unknown method such as FOO is
// served.
TEST(StaticHandler, ServesTheFileWhateverTheMethod) {
  for (const char* method : {"GET", "POST", "DELETE", "FOO"})
    for (const char* target : {"/", "/app.html", "/?x=1", "/app.html?x=1"}) {
      Response r = get(target, {}, method);
      EXPECT_EQ(200, r.status) << method << " " << target;
      EXPECT_EQ(kFiles.at("app.html"), r.body);
      EXPECT_EQ(std::to_string(r.body.size()), header(r, "Content-Length"));
      EXPECT_EQ("text/html; charset=utf-8", header(r, "Content-Type"));
      EXPECT_EQ("bytes", header(r, "Accept-Ranges"));
      EXPECT_EQ("no-store", header(r, "Cache-Control"));
      // No validators are sent. The If-Range and conditional header tests below rest on this,
      // since a client's tag or date then has nothing to be compared with.
      EXPECT_EQ("-", header(r, "Last-Modified"));
      EXPECT_EQ("-", header(r, "ETag"));
    }
  Response head = get("/", {}, "HEAD");
  EXPECT_EQ(header(get("/"), "Content-Length"), header(head, "Content-Length"));  // the transport drops the body
}

// Locations are relative, and the query is carried over unchanged. From "/app.html/" the browser
// resolves "../app.html" to "/app.html". "/nope/index.html" is redirected to "./", which is
// "/nope/", although that name is a 404 in the next test: the index.html ending is enough, and
// whether the folder exists is not asked.
TEST(StaticHandler, Redirects) {
  struct Case {
    const char* method;
    const char* target;
    const char* location;
  };
  static constexpr Case kCases[] = {
      {"GET", "/index.html", "./"},
      {"GET", "/index.html?x=1&y=2", "./?x=1&y=2"},
      {"POST", "/index.html", "./"},
      {"GET", "/nope/index.html", "./"},
      {"GET", "/app.html/", "../app.html"},
      {"GET", "/app.html/?v=2", "../app.html?v=2"},
      {"GET", "/poultry-app.js/", "../poultry-app.js"},
  };
  for (const Case& c : kCases) {
    Response r = get(c.target, {}, c.method);
    EXPECT_EQ(301, r.status) << c.target;
    EXPECT_EQ(c.location, header(r, "Location")) << c.target;
    EXPECT_EQ("no-store", header(r, "Cache-Control")) << c.target;
    EXPECT_EQ("-", header(r, "Content-Type")) << c.target;
    EXPECT_EQ("0", header(r, "Content-Length")) << c.target;
    EXPECT_EQ("", r.body);
  }
  // A GET redirect states a length of 0, while a HEAD redirect carries no Content-Length at all.
  EXPECT_EQ("-", header(get("/index.html", {}, "HEAD"), "Content-Length"));
}

// Names match exactly, so "/App.html" is not app.html and "/assets/app.html" does not fall back to
// the last part of the path. "/index.html/" gets no redirect like "/app.html/" does, because
// kFiles holds no index.html.
TEST(StaticHandler, UnknownNamesAreNotFound) {
  for (const char* target :
       {"/nope/", "/App.html", "/favicon.ico", "/assets/app.html", "/sw.js", "/app.html/x", "/index.html/", "/%2e"}) {
    for (const char* method : {"GET", "HEAD", "POST"}) {
      Response r = get(target, {}, method);
      EXPECT_EQ(404, r.status) << target;
      EXPECT_EQ("404 page not found\n", r.body);
      // 18 characters of text and the newline make 19. The HEAD request gets the same length and
      // body from the handler.
      EXPECT_EQ("19", header(r, "Content-Length"));
      EXPECT_EQ("text/plain; charset=utf-8", header(r, "Content-Type"));
      EXPECT_EQ("nosniff", header(r, "X-Content-Type-Options"));
      EXPECT_EQ("-", header(r, "Cache-Control")) << target;
      EXPECT_EQ("-", header(r, "Accept-Ranges"));
    }
  }
}

// "%2E" becomes a dot, so the first target is found as app.html. "zz" is not hexadecimal, and that
// answers 400, not 404, since no name can be made from it.
TEST(StaticHandler, PercentEscapesAreDecodedBeforeLookup) {
  EXPECT_EQ(200, get("/app%2Ehtml").status);
  EXPECT_EQ(200, get("/%2e%2e/app.html").status);  // decoded ".." cannot climb above the root
  EXPECT_EQ(400, get("/app%zzhtml").status);
}

// The file's offsets run from 0 to 41. A suffix counts from the end, so "-5" starts at 42 - 5 =
// 37, and "-100" is cut to the whole file. An end past the file is cut to 41.
TEST(StaticHandler, ByteRanges) {
  struct Case {
    const char* range;
    int status;
    const char* contentRange;
    std::string_view body;
  };
  const Case kCases[] = {
      {"bytes=0-9", 206, "bytes 0-9/42", kScript.substr(0, 10)},
      {"bytes=-5", 206, "bytes 37-41/42", kScript.substr(37)},
      {"bytes=-100", 206, "bytes 0-41/42", kScript},
      {"bytes=40-", 206, "bytes 40-41/42", "OP"},
      {"bytes=40-1000", 206, "bytes 40-41/42", "OP"},
      {"bytes= 0-3 ", 206, "bytes 0-3/42", "abcd"},
      {"bytes=0-1,50-60", 206, "bytes 0-1/42", "ab"},
      {"bytes=0-,0-", 200, "-", kScript},
      {"bytes=", 200, "-", kScript},
      {"bytes=42-", 416, "bytes */42", "invalid range: failed to overlap\n"},
      {"bytes=100-200", 416, "bytes */42", "invalid range: failed to overlap\n"},
      {"bytes=-0", 416, "bytes */42", "invalid range: failed to overlap\n"},
      {"bytes=5-2", 416, "-", "invalid range\n"},
      {"items=0-1", 416, "-", "invalid range\n"},
      {"bytes=abc", 416, "-", "invalid range\n"},
      {"bytes=1", 416, "-", "invalid range\n"},
      {"bytes=--1", 416, "-", "invalid range\n"},
      {"bytes=+1-2", 416, "-", "invalid range\n"},
  };
  for (const Case& c : kCases) {
    Response r = get("/poultry-app.js", {{"Range", c.range}});
    EXPECT_EQ(c.status, r.status) << c.range;
    EXPECT_EQ(c.contentRange, header(r, "Content-Range")) << c.range;
    EXPECT_EQ(c.body, r.body) << c.range;
    // The length is that of the bytes sent, for example 10 for "bytes=0-9", and not the 42 of the
    // file.
    EXPECT_EQ(std::to_string(r.body.size()), header(r, "Content-Length")) << c.range;
    // An error answer loses the file's caching and range headers, so only the successful cases are
    // expected to carry no-store.
    if (c.status == 416) {
      EXPECT_EQ("-", header(r, "Cache-Control")) << c.range;
      EXPECT_EQ("-", header(r, "Accept-Ranges")) << c.range;
      EXPECT_EQ("nosniff", header(r, "X-Content-Type-Options")) << c.range;
    } else {
      EXPECT_EQ("text/javascript; charset=utf-8", header(r, "Content-Type")) << c.range;
      EXPECT_EQ("no-store", header(r, "Cache-Control")) << c.range;
    }
  }
}

// If-Range asks for the part only if the file is unchanged. With no ETag to match "x" the
// condition fails, and the Range header is ignored in favour of the full body.
TEST(StaticHandler, RangesHonouredForEveryMethodButIfRangeNeverHolds) {
  EXPECT_EQ(206, get("/poultry-app.js", {{"Range", "bytes=0-3"}}, "POST").status);
  EXPECT_EQ(206, get("/poultry-app.js", {{"Range", "bytes=0-3"}}, "HEAD").status);
  Response r = get("/poultry-app.js", {{"Range", "bytes=0-3"}, {"If-Range", "\"x\""}});
  EXPECT_EQ(200, r.status);
  EXPECT_EQ(kScript, r.body);
}

TEST(StaticHandler, SeveralRangesMakeAMultipartBody) {
  Response r = get("/poultry-app.js", {{"Range", "bytes=10-12, 0-3"}});
  ASSERT_EQ(206, r.status);
  std::string type = header(r, "Content-Type");
  constexpr std::string_view kPrefix = "multipart/byteranges; boundary=";
  // This stops the test before the boundary is cut out of a string that has some other form.
  ASSERT_TRUE(type.starts_with(kPrefix)) << type;
  std::string boundary = type.substr(kPrefix.size());
  EXPECT_EQ(60u, boundary.size());
  // Parts in the order asked for, never merged.
  std::string expected = "--" + boundary +
                         "\r\nContent-Range: bytes 10-12/42\r\nContent-Type: text/javascript; charset=utf-8\r\n\r\n"
                         "klm\r\n--" +
                         boundary +
                         "\r\nContent-Range: bytes 0-3/42\r\nContent-Type: text/javascript; charset=utf-8\r\n\r\n"
                         "abcd\r\n--" +
                         boundary + "--\r\n";
  EXPECT_EQ(expected, r.body);
  // The length covers the boundaries and part headers too, not just the 3 + 4 bytes of data.
  EXPECT_EQ(std::to_string(expected.size()), header(r, "Content-Length"));
  // 31 is the length of kPrefix, so substr leaves the boundary alone. Two answers must not share
  // one.
  EXPECT_NE(boundary, header(get("/poultry-app.js", {{"Range", "bytes=0-0,2-2"}}), "Content-Type").substr(31));
}

// "*" matches any file that exists, so If-None-Match fails: GET and HEAD answer 304, other methods
// 412. If-Match with "*" holds for the same reason, while a given tag cannot match without an
// ETag. The date conditions have no Last-Modified to compare with and are ignored.
TEST(StaticHandler, ConditionalHeadersWithoutValidators) {
  struct Case {
    const char* method;
    const char* name;
    const char* value;
    int status;
  };
  static constexpr Case kCases[] = {
      {"GET", "If-None-Match", "*", 304},
      {"HEAD", "If-None-Match", "*", 304},
      {"POST", "If-None-Match", "*", 412},
      {"GET", "If-Match", "\"x\"", 412},
      {"GET", "If-Match", "*", 200},
      {"GET", "If-None-Match", "\"x\"", 200},
      {"GET", "If-Modified-Since", "Mon, 01 Jan 2024 00:00:00 GMT", 200},
      {"GET", "If-Unmodified-Since", "Mon, 01 Jan 2024 00:00:00 GMT", 200},
  };
  for (const Case& c : kCases) {
    Response r = get("/app.html", {{c.name, c.value}}, c.method);
    EXPECT_EQ(c.status, r.status) << c.method << " " << c.name << ": " << c.value;
    EXPECT_EQ("no-store", header(r, "Cache-Control"));
    if (c.status != 200) {
      EXPECT_EQ("", r.body);
      EXPECT_EQ("-", header(r, "Content-Type"));
    }
  }
}

TEST(ContentType, ByExtensionElseByContent) {
  struct Case {
    std::string_view name, bytes, type;
  };
  // A known extension decides even when the bytes are empty. The webmanifest extension is not
  // known, so its bytes decide, and the Bengali letter must still count as text. The row with a
  // NUL gives its length of 3, because a plain literal would end at "a".
  static constexpr Case kCases[] = {
      {"app.html", "", "text/html; charset=utf-8"},
      {"poultry-app.js", "", "text/javascript; charset=utf-8"},
      {"a.png", "", "image/png"},
      {"a.webp", "", "image/webp"},
      {"a.svg", "", "image/svg+xml"},
      {"a.ico", "", "image/x-icon"},
      {"manifest.webmanifest", "{\"name\": \"\xE0\xA6\xAE\"}\n", "text/plain; charset=utf-8"},
      {"noext", "<!DOCTYPE html><p>", "text/html; charset=utf-8"},
      {"noext", "\x89PNG\r\n\x1A\n....", "image/png"},
      {"noext", std::string_view("a\0b", 3), "application/octet-stream"},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.type, contentTypeFor(c.name, c.bytes)) << c.name;
}

// The real bundle: every file is found under its own name with the type its extension gives.
TEST(StaticHandler, ServesTheBundleByteForByte) {
  Handler handler = staticHandler();
  // Without this check an empty bundle would pass, since the loop would have nothing to compare.
  ASSERT_FALSE(bundleFiles().empty());
  for (const BundleFile& f : bundleFiles()) {
    Request req;
    req.method = "GET";
    req.target = "/" + std::string(f.name);
    Response r = handler(req);
    EXPECT_EQ(200, r.status) << f.name;
    EXPECT_EQ(f.bytes, r.body) << f.name;
    EXPECT_EQ(contentTypeFor(f.name, f.bytes), header(r, "Content-Type")) << f.name;
  }
  // The manifest is optional here: a bundle without one skips this check.
  if (auto manifest = findBundleFile("manifest.webmanifest")) {
    EXPECT_EQ("text/plain; charset=utf-8", contentTypeFor("manifest.webmanifest", *manifest));
  }
}

}  // namespace
}  // namespace kavrel
