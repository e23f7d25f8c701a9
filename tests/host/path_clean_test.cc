/*
 * Checks path cleaning, the redirect built on it and HTML escaping, by comparing outputs with
 * fixed expectations. The first table settles what a clean path looks like, and the redirect tests
 * rely on that: a target whose path is already clean gives no reply at all, while another gives a
 * 301 whose Location is the clean form. The last redirect test then shows how the request method
 * shapes the body and headers of that reply.
 */
#include "path_clean.h"

#include <gtest/gtest.h>

namespace kavrel {
namespace {

TEST(CleanPath, CanonicalForms) {
  struct Case {
    std::string_view path, clean;
  };
  // A ".." at the root is dropped, so "/../../a/b/../c" becomes "/a/c": both leading steps vanish
  // and "b" is undone. A trailing slash survives, three dots are an ordinary name, and percent
  // escapes are not decoded.
  static constexpr Case kCases[] = {
      {"/", "/"},
      {"/a", "/a"},
      {"//a", "/a"},
      {"/./a", "/a"},
      {"/a/../b", "/b"},
      {"/a/..", "/"},
      {"/..", "/"},
      {"//", "/"},
      {"/./", "/"},
      {"/a/../", "/"},
      {"/a/./b/", "/a/b/"},
      {"/../../a/b/../c", "/a/c"},
      {"/app.html/.", "/app.html"},
      {"/app.html/..", "/"},
      {"/a//b///c/", "/a/b/c/"},
      {"/...", "/..."},
      {"/.a/b.", "/.a/b."},
      {"/a%2e%2e/", "/a%2e%2e/"},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.clean, cleanPath(c.path)) << c.path;
}

Request request(std::string method, std::string target) {
  Request r;
  r.method = std::move(method);
  r.target = std::move(target);
  return r;
}

TEST(RedirectToCleanPath, CleanPathsPassThrough) {
  // Dots and slashes after "?" belong to the query, so they cause no redirect.
  for (const char* target : {"/", "/a", "/a/", "/api/state?x=..//", "/%2e%2e/app.html", "*"})
    EXPECT_FALSE(redirectToCleanPath(request("GET", target))) << target;
}

TEST(RedirectToCleanPath, LocationKeepsQueryAndEscapesWhatCannotStandBare) {
  struct Case {
    std::string_view target, location;
  };
  // A bare "?" with nothing after it is dropped. Raw non-ASCII bytes get escaped, but an existing
  // "%20" is not escaped again.
  static constexpr Case kCases[] = {
      {"//a", "/a"},  {"/a/./b/", "/a/b/"},  {"//api/state?x=1&y=2", "/api/state?x=1&y=2"},
      {"//a?", "/a"}, {"//a%20b", "/a%20b"}, {"//caf\xC3\xA9", "/caf%C3%A9"},
  };
  for (const Case& c : kCases) {
    auto r = redirectToCleanPath(request("GET", std::string(c.target)));
    ASSERT_TRUE(r) << c.target;
    EXPECT_EQ(301, r->status);
    EXPECT_EQ(c.location, r->header("Location").value_or("")) << c.target;
  }
}

TEST(RedirectToCleanPath, ReplyDependsOnMethod) {
  auto get = redirectToCleanPath(request("GET", "//api/state?x=1&y=2"));
  ASSERT_TRUE(get);
  EXPECT_EQ("<a href=\"/api/state?x=1&amp;y=2\">Moved Permanently</a>.\n\n", get->body);
  // The "&" counts as the five bytes of "&amp;", which makes the escaped address 22 bytes and the
  // body 57.
  EXPECT_EQ("57", get->header("Content-Length").value_or(""));
  EXPECT_EQ("text/html; charset=utf-8", get->header("Content-Type").value_or(""));

  auto head = redirectToCleanPath(request("HEAD", "//a?q=1"));
  ASSERT_TRUE(head);
  EXPECT_EQ("text/html; charset=utf-8", head->header("Content-Type").value_or(""));
  EXPECT_FALSE(head->header("Content-Length"));
  EXPECT_EQ("", head->body);

  // Methods are case-sensitive, so "get" is treated like an unknown method and gets no HTML.
  for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS", "FOO", "get"}) {
    auto other = redirectToCleanPath(request(method, "//a?q=1"));
    ASSERT_TRUE(other) << method;
    EXPECT_FALSE(other->header("Content-Type")) << method;
    EXPECT_EQ("0", other->header("Content-Length").value_or("")) << method;
    EXPECT_EQ("", other->body);
  }

  for (const auto& r : {*get, *head}) {
    EXPECT_FALSE(r.header("Cache-Control"));
    EXPECT_FALSE(r.header("X-Content-Type-Options"));
  }
}

TEST(HtmlEscape, FiveCharacters) { EXPECT_EQ("&lt;a href=&#34;x&#39;&gt;&amp;", htmlEscape("<a href=\"x'>&")); }

}  // namespace
}  // namespace kavrel
