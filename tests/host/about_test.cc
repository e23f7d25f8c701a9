/*
 * Checks the JSON string quoting on its own and then the about handler that answers with the
 * version and the data folder. The handler runs against a fake platform, whose environment decides
 * the folder and whose recorded files and folders show whether a request changed anything. The
 * home path contains quotes and Bengali letters, so the handler test also covers escaping in a
 * full reply.
 */
#include "about.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "version.h"

namespace kavrel {
namespace {

TEST(JsonQuoted, EscapesWhatJsonMustAndKeepsOtherLetters) {
  struct Case {
    std::string_view text;
    std::string_view json;
  };
  static constexpr Case kCases[] = {
      {"", R"("")"},
      {R"(C:\Users\রহিম "R" উদ্দিন)", R"("C:\\Users\\রহিম \"R\" উদ্দিন")"},
      {"tab\there\nnew\x01\x1f", R"("tab\u0009here\u000anew\u0001\u001f")"},
      {"\x7f/'<>", "\"\x7f/'<>\""},
      {"😀", "\"😀\""},
      // Not UTF-8: a stray continuation byte, a cut sequence, an overlong form, a surrogate, past U+10FFFF.
      {"a\x80z", R"("a\ufffdz")"},
      {"a\xE0\xA6", R"("a\ufffd\ufffd")"},
      {"\xC0\xAF", R"("\ufffd\ufffd")"},
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
      {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.json, jsonQuoted(c.text)) << c.text;
}

Request request(std::string method) {
  Request r;
  r.method = std::move(method);
  r.target = "/api/about";
  return r;
}

TEST(About, NamesTheVersionAndTheDataFolder) {
  FakePlatform os;
  os.osKind = Platform::Kind::kWindows;
  os.setEnv("LOCALAPPDATA", "/Users/রহিম \"R\"/AppData/Local");
  Handler about = aboutHandler(os);
  for (const char* method : {"GET", "HEAD"}) {
    Response r = about(request(method));
    EXPECT_EQ(200, r.status) << method;
    EXPECT_EQ("application/json; charset=utf-8", r.header("Content-Type").value_or("")) << method;
    EXPECT_EQ("no-store", r.header("Cache-Control").value_or("")) << method;
    EXPECT_EQ("{\"version\":\"" + std::string(programVersionText()) +
                  R"(","dataFolder":"/Users/রহিম \"R\"/AppData/Local/Trevano/PoultryFarm/data"})",
              r.body)
        << method;
  }
  // Checked after both requests, so neither GET nor HEAD may have created the data folder it
  // names.
  EXPECT_TRUE(os.files.empty());
  EXPECT_TRUE(os.folders.empty()) << "asking creates nothing";
}

TEST(About, OnlyReads) {
  FakePlatform os;
  os.setEnv("HOME", "/home/u");
  // The lower-case "get" is refused as well: method names are case-sensitive.
  for (const char* method : {"POST", "PUT", "DELETE", "get"}) {
    Response r = aboutHandler(os)(request(method));
    EXPECT_EQ(405, r.status) << method;
    EXPECT_EQ("GET, HEAD", r.header("Allow").value_or("")) << method;
    EXPECT_TRUE(r.body.empty()) << method;
  }
}

}  // namespace
}  // namespace kavrel
