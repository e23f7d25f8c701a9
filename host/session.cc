#include "session.h"

#include <algorithm>
#include <boost/asio/post.hpp>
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
  if (ec == http::error::body_limit) {  // told by Content-Length: none of the body is read
    Response res = callHandler(requestFromHeader(Request::BodyState::kTooLarge));
    if (res.bodySink) {
      sink_ = std::move(res.bodySink);
      return endBody(Request::BodyState::kTooLarge);
    }
    return respond(std::move(res), Request::BodyState::kTooLarge);
  }
  if (ec == http::error::header_limit) return writeRaw(bareReply(431, "431 Request Header Fields Too Large"), true);
  if (ec && isParseError(ec)) return writeRaw(bareReply(400, "400 Bad Request"), true);
  if (ec) return stream_.close();  // timed out, or the client went away

  reply_ = callHandler(requestFromHeader(Request::BodyState::kComplete));
  sink_ = std::move(reply_.bodySink);

  const auto& msg = parser_->get();
  if (!parser_->is_done() && msg.version() >= 11 && beast::iequals(msg[http::field::expect], "100-continue")) {
    out_ = "HTTP/1.1 100 Continue\r\n\r\n";
    asio::async_write(stream_, asio::buffer(out_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->stream_.close();
      self->beginBody();
    });
    return;
  }
  beginBody();
}

Request Session::requestFromHeader(Request::BodyState bodyState) {
  const auto& msg = parser_->get();
  Request req;
  req.method = std::string(msg.method_string());
  req.target = std::string(msg.target());
  for (const auto& field : msg) req.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  req.bodyState = bodyState;
  return req;
}

Response Session::callHandler(const Request& req) {
  try {
    return (*handler_)(req);
  } catch (...) {
    return errorReply(500, "500 Internal Server Error");
  }
}

// A sink may have to wait its turn (another save of the same document is still arriving); the
// body is read only once it is ready.
void Session::beginBody() {
  if (!sink_) return readBody();
  sink_->start([self = shared_from_this()] { asio::post(self->stream_.get_executor(), [self] { self->readBody(); }); });
}

void Session::readBody() {
  if (parser_->is_done()) return endBody(Request::BodyState::kComplete);
  piece_.resize(kBodyPiece);
  if (auto length = parser_->content_length(); length && !parser_->chunked()) {
    bodyLeft_ = *length;
    auto early = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), bodyLeft_));  // came with the header
    takePiece(std::string_view(static_cast<const char*>(buffer_.data().data()), early));
    buffer_.consume(early);
    bodyLeft_ -= early;
    return readSizedPiece();
  }
  readChunkedPiece();
}

// A body of known length (what the client always sends) goes straight from the socket into the
// piece in large reads: a big save costs a few system calls per piece instead of 64 KiB parser
// rounds and a second copy. The header parser has already refused a length over kMaxBody.
void Session::readSizedPiece() {
  if (bodyLeft_ == 0) return endBody(Request::BodyState::kComplete);
  auto want = static_cast<std::size_t>(std::min<std::uint64_t>(piece_.size(), bodyLeft_));
  asio::async_read(stream_, asio::buffer(piece_.data(), want),
                   [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                     self->takePiece(std::string_view(self->piece_.data(), n));
                     self->bodyLeft_ -= n;
                     if (ec) return self->endBody(Request::BodyState::kBroken);
                     self->readSizedPiece();
                   });
}

// A chunked body goes through the parser, which also refuses it once it passes kMaxBody.
void Session::readChunkedPiece() {
  auto& body = parser_->get().body();
  body.data = piece_.data();
  body.size = piece_.size();
  body.more = true;
  http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    auto& body = self->parser_->get().body();
    self->takePiece(std::string_view(self->piece_.data(), self->piece_.size() - body.size));
    if (ec == http::error::need_buffer) return self->readChunkedPiece();
    if (ec == http::error::body_limit) return self->endBody(Request::BodyState::kTooLarge);
    if (ec) return self->endBody(Request::BodyState::kBroken);
    self->endBody(Request::BodyState::kComplete);
  });
}

void Session::takePiece(std::string_view piece) {
  if (sink_ && !piece.empty()) sink_->write(piece);
}

void Session::endBody(Request::BodyState bodyState) {
  Response res;
  if (sink_) {
    try {
      res = sink_->finish(bodyState);
    } catch (...) {
      res = errorReply(500, "500 Internal Server Error");
    }
    sink_.reset();
  } else {
    res = std::move(reply_);
  }
  reply_ = Response();
  respond(std::move(res), bodyState);
}

void Session::respond(Response res, Request::BodyState bodyState) {
  const auto& msg = parser_->get();
  const unsigned version = msg.version();
  const bool head = msg.method_string() == "HEAD";
  const bool bodyAllowed = !(res.status / 100 == 1 || res.status == 204 || res.status == 304);
  // An unread body, HTTP/1.0 and the client's own wish all end the connection after this reply.
  bool close = res.closeConnection || bodyState != Request::BodyState::kComplete || version < 11 || !msg.keep_alive();
  // Without a length the body can only be framed by closing the connection after it.
  if (!head && bodyAllowed && !res.header("Content-Length")) close = true;

  std::string out = version < 11 ? "HTTP/1.0 " : "HTTP/1.1 ";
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
  if (close && version >= 11 && !res.header("Connection")) out += "Connection: close\r\n";
  out += "\r\n";
  if (!head && bodyAllowed) {
    out += res.body;
    source_ = std::move(res.bodySource);
  }
  parser_.reset();
  if (!source_) piece_ = {};  // no body piece is held between requests
  writeRaw(std::move(out), close);
}

void Session::writeRaw(std::string bytes, bool close) {
  out_ = std::move(bytes);
  asio::async_write(stream_, asio::buffer(out_), [self = shared_from_this(), close](beast::error_code ec, std::size_t) {
    self->onWritten(ec, close);
  });
}

void Session::onWritten(beast::error_code ec, bool close) {
  out_.clear();
  out_.shrink_to_fit();
  if (ec) return stream_.close();
  if (source_) return sendPiece(close);
  if (close) return closeGracefully();
  awaitNextRequest();
}

void Session::sendPiece(bool close) {
  piece_.resize(kBodyPiece);
  std::size_t got = 0;
  Status s = source_->read(piece_, &got);
  if (!s.isOk()) {
    source_.reset();
    piece_ = {};
    return stream_.close();  // short of its announced length, the reply shows the client it broke off
  }
  if (got == 0) {
    source_.reset();
    piece_ = {};
    if (close) return closeGracefully();
    return awaitNextRequest();
  }
  asio::async_write(stream_, asio::buffer(piece_.data(), got),
                    [self = shared_from_this(), close](beast::error_code ec, std::size_t) {
                      if (ec) {
                        self->source_.reset();
                        return self->stream_.close();
                      }
                      self->sendPiece(close);
                    });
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
