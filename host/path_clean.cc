/*
 * Brings request paths into one canonical form and answers other spellings with a redirect. The
 * path is split at slashes into views of the input, resolved on a stack and joined again; if the
 * result differs, it is escaped for the header, then escaped again for the HTML body.
 */
#include "path_clean.h"

#include <vector>

namespace kavrel {

std::string cleanPath(std::string_view path) {
  std::vector<std::string_view> segments;
  std::size_t pos = 0;
  // The last segment sets `pos` to size() + 1, which ends the loop; an empty path yields one empty
  // segment, which is skipped.
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view segment = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      // At the root there is nothing to pop, so "/../a" becomes "/a".
      if (!segments.empty()) segments.pop_back();
      continue;
    }
    segments.push_back(segment);
  }
  std::string out;
  for (std::string_view s : segments) {
    out += '/';
    out += s;
  }
  if (out.empty()) return "/";
  // Only a literal final slash counts: "/a/./" gives "/a/", but "/a/b/.." gives "/a".
  if (path.ends_with('/')) out += '/';
  return out;
}

std::string htmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&#34;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

namespace {

// Bytes that may not stand bare in a Location header (controls, space, non-ASCII) are escaped.
std::string escapeForLocation(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    // Unsigned, so that byte 0xC3 compares as 195 and indexes the table correctly, giving "%C3".
    auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7f) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::optional<Response> redirectToCleanPath(const Request& req) {
  std::string_view path = req.path();
  if (!path.starts_with('/')) return std::nullopt;  // "*" and the like are not paths
  std::string clean = cleanPath(path);
  // Cleaning a clean path changes nothing, so following the redirect does not cause another.
  if (clean == path) return std::nullopt;

  std::string location = escapeForLocation(clean);
  if (!req.query().empty()) location += "?" + escapeForLocation(req.query());
  Response r;
  r.status = 301;
  r.set("Location", location);
  if (req.method == "GET") {
    r.set("Content-Type", "text/html; charset=utf-8");
    r.setBody("<a href=\"" + htmlEscape(location) + "\">Moved Permanently</a>.\n\n");
  } else if (req.method == "HEAD") {
    r.set("Content-Type", "text/html; charset=utf-8");  // and no length: nothing follows
  } else {
    r.setBody("");
  }
  return r;
}

}  // namespace kavrel
