/*
 * Finds and edits headers held as a list of pairs, and splits a request target at its first
 * question mark. The lookups return views into the message's own strings, so a view must not
 * outlive the message or a change to that header. Response::setBody and errorReply add headers
 * through set, which avoids duplicate names.
 */
#include "http_message.h"

#include <algorithm>
#include <cctype>

namespace kavrel {

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values other than EOF, which a plain char
           // above 0x7F can be.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<std::string_view> Request::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (equalsIgnoreCase(key, name)) return value;
  return std::nullopt;
}

std::string_view Request::path() const {
  std::string_view t = target;
  return t.substr(0, t.find('?'));
}

std::string_view Request::query() const {
  std::string_view t = target;
  std::size_t q = t.find('?');
  return q == std::string_view::npos ? std::string_view() : t.substr(q + 1);
}

void Response::set(std::string_view name, std::string_view value) {
  for (auto& [key, v] : headers)
    if (equalsIgnoreCase(key, name)) {
      // Overwriting in place keeps the header's position in the sending order.
      v = value;
      return;
    }
  headers.emplace_back(name, value);
}

void Response::remove(std::string_view name) {
  std::erase_if(headers, [&](const auto& h) { return equalsIgnoreCase(h.first, name); });
}

std::optional<std::string_view> Response::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (equalsIgnoreCase(key, name)) return value;
  return std::nullopt;
}

void Response::setBody(std::string bytes) {
  body = std::move(bytes);
  set("Content-Length", std::to_string(body.size()));
}

Response errorReply(int status, std::string_view message) {
  Response r;
  r.status = status;
  r.set("Content-Type", "text/plain; charset=utf-8");
  r.set("X-Content-Type-Options", "nosniff");
  r.setBody(std::string(message) + "\n");
  return r;
}

}  // namespace kavrel
