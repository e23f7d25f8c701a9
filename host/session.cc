#include "session.h"

#include <algorithm>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>
#include <utility>

namespace kavrel {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// How long a closing connection keeps reading what the client still sends, so that the reply is
// not lost to a reset caused by unread bytes.
constexpr std::chrono::seconds kLinger{2};

std::string bareReply(int status, std::string_view text) {
  return "HTTP/1.1 " + std::string(text) + "\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\n\r\n" +
         std::string(text);
}

bool isParseError(beast::error_code ec) {
  return ec.category() == http::make_error_code(http::error::bad_method).category() &&
         ec != http::error::end_of_stream && ec != http::error::partial_message;
}

// Header values come from handlers; a stray line break must not end the header early.
void appendHeaderText(std::string& out, std::string_view text) {
  for (char c : text) out += (c == '\r' || c == '\n') ? ' ' : c;
}

}  // namespace

Session::Session(asio::ip::tcp::socket socket, std::shared_ptr<const Handler> handler)
    : stream_(std::move(socket)), handler_(std::move(handler)) {}

void Session::start() { readHeader(); }

// An idle kept-alive connection is not timed: the header deadline starts with its first byte.
void Session::awaitNextRequest() {
  if (buffer_.size() > 0) return readHeader();  // a pipelined request is already here
  stream_.socket().async_wait(asio::socket_base::wait_read, [self = shared_from_this()](beast::error_code ec) {
    if (ec) return self->stream_.close();
    self->readHeader();
  });
}

void Session::readHeader() {
  parser_.emplace();
  parser_->header_limit(kMaxHeader);
  parser_->body_limit(kMaxBody);
  stream_.expires_after(kHeaderDeadline);
  http::async_read_header(stream_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
}

void Session::onHeader(beast::error_code ec) {
  stream_.expires_never();
  if (ec == http::error::body_limit) return respond(Request::BodyState::kTooLarge);  // told by Content-Length
  if (ec == http::error::header_limit) return writeRaw(bareReply(431, "431 Request Header Fields Too Large"), true);
  if (ec && isParseError(ec)) return writeRaw(bareReply(400, "400 Bad Request"), true);
  if (ec) return stream_.close();  // timed out, or the client went away

  const auto& msg = parser_->get();
  if (!parser_->is_done() && msg.version() >= 11 && beast::iequals(msg[http::field::expect], "100-continue")) {
    head_ = "HTTP/1.1 100 Continue\r\n\r\n";
    asio::async_write(stream_, asio::buffer(head_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->stream_.close();
      self->readBody();
    });
    return;
  }
  readBody();
}

void Session::readBody() {
  if (parser_->is_done()) return onBody({});
  if (auto length = parser_->content_length(); length && !parser_->chunked()) return readSizedBody(*length);
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onBody(ec); });
}

// A body of known length (what the client always sends) goes straight from the socket into the
// request's string in large reads: a 16 MiB save then costs a few system calls instead of hundreds of
// 64 KiB parser rounds and a second copy. The header parser has already refused a length over kMaxBody.
// The string is reserved once (so it never moves) but grows only with what arrives, in doubling steps:
// a client that announces a large body and sends little of it holds little memory.
void Session::readSizedBody(std::size_t length) {
  std::string& body = parser_->get().body();
  body.reserve(length);
  body.resize(std::min(length, buffer_.size()));
  buffer_.consume(asio::buffer_copy(asio::buffer(body), buffer_.data()));  // came with the header
  readBodyStep(length);
}

void Session::readBodyStep(std::size_t length) {
  std::string& body = parser_->get().body();
  const std::size_t have = body.size();
  if (have == length) return onBody({});
  const std::size_t step = std::min(length - have, std::max<std::size_t>(64 * 1024, have));
  body.resize(have + step);
  auto atMost4MiB = [](const beast::error_code& ec, std::size_t) -> std::size_t { return ec ? 0 : 4u << 20; };
  asio::async_read(stream_, asio::buffer(body.data() + have, step), atMost4MiB,
                   [self = shared_from_this(), length](beast::error_code ec, std::size_t) {
                     if (ec) return self->onBody(ec);
                     self->readBodyStep(length);
                   });
}

void Session::onBody(beast::error_code ec) {
  if (ec == http::error::body_limit) return respond(Request::BodyState::kTooLarge);
  respond(ec ? Request::BodyState::kBroken : Request::BodyState::kComplete);
}

void Session::respond(Request::BodyState bodyState) {
  auto& msg = parser_->get();
  Request req;
  req.method = std::string(msg.method_string());
  req.target = std::string(msg.target());
  for (const auto& field : msg) req.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  if (bodyState == Request::BodyState::kComplete) req.body = std::move(msg.body());
  req.bodyState = bodyState;

  Response res;
  try {
    res = (*handler_)(req);
  } catch (...) {
    res = errorReply(500, "500 Internal Server Error");
  }

  const bool head = req.method == "HEAD";
  const bool bodyAllowed = !(res.status / 100 == 1 || res.status == 204 || res.status == 304);
  // An unread body, HTTP/1.0 and the client's own wish all end the connection after this reply.
  bool close =
      res.closeConnection || bodyState != Request::BodyState::kComplete || msg.version() < 11 || !msg.keep_alive();
  // Without a length the body can only be framed by closing the connection after it.
  if (!head && bodyAllowed && !res.header("Content-Length")) close = true;

  std::string out = msg.version() < 11 ? "HTTP/1.0 " : "HTTP/1.1 ";
  out += std::to_string(res.status);
  out += ' ';
  out += http::obsolete_reason(http::int_to_status(static_cast<unsigned>(res.status)));
  out += "\r\n";
  for (const auto& [name, value] : res.headers) {
    appendHeaderText(out, name);
    out += ": ";
    appendHeaderText(out, value);
    out += "\r\n";
  }
  if (close && msg.version() >= 11 && !res.header("Connection")) out += "Connection: close\r\n";
  out += "\r\n";
  if (!head && bodyAllowed) out += res.body;
  parser_.reset();  // frees the request body before the reply goes out
  writeRaw(std::move(out), close);
}

void Session::writeRaw(std::string bytes, bool close) {
  head_ = std::move(bytes);
  asio::async_write(
      stream_, asio::buffer(head_),
      [self = shared_from_this(), close](beast::error_code ec, std::size_t) { self->onWritten(ec, close); });
}

void Session::onWritten(beast::error_code ec, bool close) {
  head_.clear();
  head_.shrink_to_fit();
  if (ec) return stream_.close();
  if (close) return closeGracefully();
  awaitNextRequest();
}

void Session::closeGracefully() {
  beast::error_code ignored;
  stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
  stream_.expires_after(kLinger);
  drain();
}

void Session::drain() {
  buffer_.clear();
  stream_.async_read_some(buffer_.prepare(64 * 1024), [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) return self->stream_.close();
    self->drain();
  });
}

}  // namespace kavrel
