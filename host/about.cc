#include "about.h"

#include <cstdio>
#include <system_error>

#include "folders.h"
#include "version.h"

namespace kavrel {
namespace {

// The length of the well-formed UTF-8 sequence at text[i], or 0 when none starts there.
std::size_t utf8Length(std::string_view text, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b = byte(i);
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b < 0xE0) {
    len = 2;
  } else if (b >= 0xE0 && b < 0xF0) {
    len = 3;
    if (b == 0xE0) lo = 0xA0;  // no overlong forms
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b < 0xF5) {
    len = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (i + len > text.size() || byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < len; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return len;
}

}  // namespace

std::string jsonQuoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = utf8Length(text, i);
    if (n == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    char c = text[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += text.substr(i, n);
    }
    i += n;
  }
  return out + "\"";
}

Handler aboutHandler(Platform& os) {
  return [&os](const Request& req) {
    Response r;
    r.set("Cache-Control", "no-store");
    if (req.method != "GET" && req.method != "HEAD") {
      r.status = 405;
      r.set("Allow", "GET, HEAD");
      r.set("Content-Length", "0");
      return r;
    }
    // Absolute, as the user would look for it, even when no base folder was known.
    fs::path folder = dataFolder(os);
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    if (!ec) folder = absolute;
    r.set("Content-Type", "application/json; charset=utf-8");
    r.setBody("{\"version\":" + jsonQuoted(programVersionText()) +
              ",\"dataFolder\":" + jsonQuoted(utf8FromPath(folder.lexically_normal())) + "}");
    return r;
  };
}

}  // namespace kavrel
