/*
 * Answers requests for files whose bytes a FileLookup finds by name, by default in the asset
 * bundle. staticHandler turns the root into the app page and passes each request to serveFile,
 * which decodes and cleans the path, looks the name up and redirects or hands the bytes to
 * serveContent. That checks the request's conditions before its ranges, then copies the whole file
 * or the asked parts into the reply. The caller's base headers travel along by value, but replies
 * made by errorReply do not carry them.
 */
#include "file_server.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <random>
#include <utility>
#include <vector>

#include "asset_bundle.h"
#include "path_clean.h"

namespace kavrel {

namespace {

// Already cut to the file: length is at least 1 and start + length is at most the file's size.
// contentRange and multipartBody rely on both.
struct ByteRange {
  std::size_t start = 0;
  std::size_t length = 0;
};

// kOk may come with no ranges at all, as for "bytes=" alone, and then the whole file is sent.
// After kInvalid the list may hold the parts read before the bad one, so it must not be used.
enum class RangeResult { kOk, kInvalid, kNoOverlap };

std::string_view trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n";
  std::size_t b = s.find_first_not_of(kSpace);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(kSpace) - b + 1);
}

std::optional<std::size_t> parseCount(std::string_view s) {
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::size_t n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // With only digits left, this fails just for a number too large for size_t. The header then
  // counts as malformed, not as lying outside the file.
  if (ec != std::errc()) return std::nullopt;
  return n;
}

// "bytes=a-b, c-, -n": parts outside the file are dropped; if nothing is left but something was
// asked for, the request cannot be satisfied at all.
RangeResult parseRanges(std::string_view header, std::size_t size, std::vector<ByteRange>* out) {
  constexpr std::string_view kUnit = "bytes=";
  if (!header.starts_with(kUnit)) return RangeResult::kInvalid;
  bool outside = false;
  std::string_view rest = header.substr(kUnit.size());
  while (true) {
    std::size_t comma = rest.find(',');
    std::string_view part = trim(rest.substr(0, comma));
    if (!part.empty()) {
      std::size_t dash = part.find('-');
      if (dash == std::string_view::npos) return RangeResult::kInvalid;
      std::string_view first = trim(part.substr(0, dash));
      std::string_view last = trim(part.substr(dash + 1));
      if (first.empty()) {  // the last n bytes
        auto n = parseCount(last);
        if (!n) return RangeResult::kInvalid;
        if (*n == 0) {
          outside = true;
        } else {
          // Of 1000 bytes, "-200" gives start 800 and length 200, while "-5000" gives all 1000. An
          // empty file has no last bytes, so any such part is outside it.
          std::size_t length = std::min(*n, size);
          if (length == 0)
            outside = true;
          else
            out->push_back({size - length, length});
        }
      } else {
        auto start = parseCount(first);
        if (!start) return RangeResult::kInvalid;
        if (*start >= size) {
          outside = true;
        } else {
          // The end is inclusive, and start < size keeps size - 1 from wrapping. Of 1000 bytes,
          // "900-" gives length 100 and "990-5000" stops at 999, giving length 10.
          std::size_t stop = size - 1;
          if (!last.empty()) {
            auto end = parseCount(last);
            if (!end || *end < *start) return RangeResult::kInvalid;
            stop = std::min(*end, stop);
          }
          out->push_back({*start, stop - *start + 1});
        }
      }
    }
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  if (outside && out->empty()) return RangeResult::kNoOverlap;
  return RangeResult::kOk;
}

std::string contentRange(const ByteRange& r, std::size_t size) {
  // The last position is inclusive: start 0 and length 100 of 1000 bytes give "bytes 0-99/1000". A
  // length of 0 would wrap here.
  return "bytes " + std::to_string(r.start) + "-" + std::to_string(r.start + r.length - 1) + "/" + std::to_string(size);
}

std::string randomBoundary() {
  static constexpr char kHex[] = "0123456789abcdef";
  // One generator per thread, as a shared one would need a lock. The file's bytes are not searched
  // for the boundary; 60 random hex digits make a clash too unlikely to matter.
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string out(60, '0');
  for (char& c : out) c = kHex[random() & 15];
  return out;
}

std::string multipartBody(const std::vector<ByteRange>& ranges, std::string_view bytes, std::string_view type,
                          std::string_view boundary) {
  std::string body;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    // The line break before a boundary belongs to the boundary, not to the part ahead of it, so
    // the first one goes without.
    body += i == 0 ? "--" : "\r\n--";
    body += boundary;
    body += "\r\nContent-Range: " + contentRange(ranges[i], bytes.size());
    body += "\r\nContent-Type: ";
    body += type;
    body += "\r\n\r\n";
    body += bytes.substr(ranges[i].start, ranges[i].length);
  }
  body += "\r\n--";
  body += boundary;
  body += "--\r\n";
  return body;
}

// Files here carry no validators, so only the wildcard can ever match an entity tag.
bool listHasWildcard(std::string_view list) {
  while (true) {
    std::size_t comma = list.find(',');
    if (trim(list.substr(0, comma)) == "*") return true;
    if (comma == std::string_view::npos) return false;
    list = list.substr(comma + 1);
  }
}

// A reply with a status, no content and the caller's headers; HEAD replies carry no length.
Response emptyReply(const Request& req, Response base, int status) {
  base.status = status;
  base.body.clear();
  base.remove("Content-Type");
  base.remove("Content-Length");
  if (req.method != "HEAD" && status != 304) base.setBody("");
  return base;
}

Response localRedirect(const Request& req, Response base, std::string location) {
  if (!req.query().empty()) location += "?" + std::string(req.query());
  base.set("Location", location);
  return emptyReply(req, std::move(base), 301);
}

std::optional<std::string> percentDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // The digits must be checked before std::stoi, which would take a sign or a space and throws
    // when it finds no number. "%4" at the end of the path is refused because its second digit is
    // missing.
    if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
      return std::nullopt;
    out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
    i += 2;
  }
  return out;
}

Response serveContent(const Request& req, std::string_view name, std::string_view bytes, Response base) {
  bool getOrHead = req.method == "GET" || req.method == "HEAD";
  // With no tags on these files, an If-Match that lists only tags always fails, while an
  // If-None-Match that lists only tags is passed over and the file is sent.
  if (auto ifMatch = req.header("If-Match"); ifMatch && !ifMatch->empty() && !listHasWildcard(*ifMatch))
    return emptyReply(req, std::move(base), 412);
  if (auto ifNoneMatch = req.header("If-None-Match"); ifNoneMatch && listHasWildcard(*ifNoneMatch))
    return emptyReply(req, std::move(base), getOrHead ? 304 : 412);

  std::string_view rangeHeader = req.header("Range").value_or("");
  // If-Range names a validator we never hand out, so it can never hold: the whole file is sent.
  if (getOrHead && !req.header("If-Range").value_or("").empty()) rangeHeader = {};

  std::string type = contentTypeFor(name, bytes);
  std::vector<ByteRange> ranges;
  if (!rangeHeader.empty()) {
    switch (parseRanges(rangeHeader, bytes.size(), &ranges)) {
      case RangeResult::kOk:
        break;
      case RangeResult::kInvalid:
        return errorReply(416, "invalid range");
      case RangeResult::kNoOverlap: {
        Response r = errorReply(416, "invalid range: failed to overlap");
        r.set("Content-Range", "bytes */" + std::to_string(bytes.size()));
        return r;
      }
    }
    std::size_t asked = 0;
    // Overlapping ranges are not merged, so the sum can exceed the file: "0-799,200-999" of 1000
    // bytes asks for 1600 and gets the plain file with status 200.
    for (const ByteRange& r : ranges) asked += r.length;
    if (asked > bytes.size()) ranges.clear();  // more than the file: cheaper to send it once
  }

  Response r = std::move(base);
  r.status = 200;
  r.set("Accept-Ranges", "bytes");
  // A single range is sent as it is, with its place in the headers; only several need the
  // multipart form, where each part names its own place and type.
  if (ranges.size() == 1) {
    r.status = 206;
    r.set("Content-Range", contentRange(ranges[0], bytes.size()));
    r.set("Content-Type", type);
    r.setBody(std::string(bytes.substr(ranges[0].start, ranges[0].length)));
  } else if (ranges.size() > 1) {
    std::string boundary = randomBoundary();
    r.status = 206;
    r.set("Content-Type", "multipart/byteranges; boundary=" + boundary);
    r.setBody(multipartBody(ranges, bytes, type, boundary));
  } else {
    r.set("Content-Type", type);
    r.setBody(std::string(bytes));
  }
  return r;
}

bool isBinaryByte(unsigned char b) {
  // Tab, line feed, form feed, carriage return and escape (0x1b) pass as text, and so does
  // everything from 0x20 up, so UTF-8 letters do not make a file binary.
  return b <= 0x08 || b == 0x0b || (b >= 0x0e && b <= 0x1a) || (b >= 0x1c && b <= 0x1f);
}

bool startsWithIgnoreCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equalsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

}  // namespace

std::string contentTypeFor(std::string_view name, std::string_view bytes) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kTypes = {{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".png", "image/png"},
      {".webp", "image/webp"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
  }};
  // A known extension wins over the content. A dot in a folder's name does no harm: "a.b/c" yields
  // ".b/c", which matches nothing, and the bytes decide.
  std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    std::string_view ext = name.substr(dot);
    for (const auto& [e, type] : kTypes)
      if (equalsIgnoreCase(e, ext)) return std::string(type);
  }

  std::string_view head = bytes.substr(0, 512);
  // Byte order marks come before the binary test, since UTF-16 text is usually full of zero bytes
  // that would make it an octet stream.
  if (head.starts_with("\xFE\xFF")) return "text/plain; charset=utf-16be";
  if (head.starts_with("\xFF\xFE")) return "text/plain; charset=utf-16le";
  if (head.starts_with("\xEF\xBB\xBF")) return "text/plain; charset=utf-8";
  std::string_view text = trim(head);
  if (startsWithIgnoreCase(text, "<!DOCTYPE HTML") || startsWithIgnoreCase(text, "<html"))
    return "text/html; charset=utf-8";
  if (head.starts_with("\x89PNG\r\n\x1A\n")) return "image/png";
  if (head.starts_with("GIF87a") || head.starts_with("GIF89a")) return "image/gif";
  if (head.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
  if (head.starts_with("%PDF-")) return "application/pdf";
  // Bytes 4 to 7 hold the RIFF size, which differs from file to file, so they are skipped. The
  // size test comes first because substr throws when it starts past the end.
  if (head.size() >= 14 && head.starts_with("RIFF") && head.substr(8, 6) == "WEBPVP") return "image/webp";
  if (std::any_of(head.begin(), head.end(), [](char c) { return isBinaryByte(static_cast<unsigned char>(c)); }))
    return "application/octet-stream";
  return "text/plain; charset=utf-8";
}

Response serveFile(const Request& req, const FileLookup& lookup, Response base) {
  std::optional<std::string> path = percentDecode(req.path());
  if (!path) return errorReply(400, "400 Bad Request");
  if (!path->starts_with('/')) path->insert(0, "/");
  // Sent before any lookup, so it does not tell whether the file exists.
  if (path->ends_with("/index.html")) return localRedirect(req, std::move(base), "./");

  // Cleaning follows decoding, so an escaped dot or slash is treated like a plain one. Lookup
  // names have no leading slash.
  std::string name = cleanPath(*path).substr(1);
  if (name.ends_with('/')) name.pop_back();
  std::optional<std::string_view> bytes;
  if (!name.empty()) bytes = lookup(name);  // the folder itself is never listed
  if (!bytes) return errorReply(404, "404 page not found");

  // Only a name that was found gets here. "/img/a.png/" is sent to "../a.png", which a browser
  // resolves to "/img/a.png"; without a slash in the name, npos + 1 is 0 and the whole name is
  // kept.
  if (path->ends_with('/')) return localRedirect(req, std::move(base), "../" + name.substr(name.rfind('/') + 1));
  return serveContent(req, name, *bytes, std::move(base));
}

Handler staticHandler(FileLookup lookup) {
  if (!lookup) lookup = findBundleFile;
  return [lookup = std::move(lookup)](const Request& req) {
    Response base;
    base.set("Cache-Control", "no-store");
    if (req.path() == "/") {
      // The request is const, so a copy carries the new target: "/?day=3" becomes
      // "/app.html?day=3". The page is served under "/" itself, without a redirect.
      Request page = req;
      page.target = "/app.html" + req.target.substr(1);  // keeps the query
      return serveFile(page, lookup, std::move(base));
    }
    return serveFile(req, lookup, std::move(base));
  };
}

}  // namespace kavrel
