#include "session.h"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>
#include <limits>
#include <stdexcept>
#include <utility>

#include "reply_head.h"

namespace kavrel {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// How long a closing connection keeps reading what the client still sends, so that the reply is
// not lost to a reset caused by unread bytes.
constexpr std::chrono::seconds kLinger{2};

std::string bareReply(std::string_view text) {
  return "HTTP/1.1 " + std::string(text) + "\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\n\r\n" +
         std::string(text);
}

bool isParseError(beast::error_code ec) {
  return ec.category() == http::make_error_code(http::error::bad_method).category() &&
         ec != http::error::end_of_stream && ec != http::error::partial_message;
}

}  // namespace

Session::Session(asio::ip::tcp::socket socket, std::shared_ptr<const Handler> handler,
                 std::shared_ptr<Connections> connections, const ConnectionLimits& limits)
    : stream_(std::move(socket)),
      handler_(std::move(handler)),
      connections_(std::move(connections)),
      limits_(limits),
      timer_(stream_.get_executor()) {}

Session::~Session() { connections_->remove(this); }

bool Session::admit() { return connections_->add(shared_from_this(), progress_); }

void Session::start() { readHeader(); }

void Session::evict() {
  asio::post(stream_.get_executor(), [self = shared_from_this()] {
    self->stopWatch();
    self->stream_.close();
  });
}

// The header deadline starts with the next request's first byte; until then the idle limit runs.
void Session::awaitNextRequest() {
  setIdle(true);
  if (buffer_.size() > 0) return readHeader();  // a pipelined request is already here
  unsigned watch = ++watch_;
  timer_.expires_after(limits_.idle);
  timer_.async_wait([self = shared_from_this(), watch](beast::error_code ec) {
    if (!ec && watch == self->watch_) self->stream_.close();
  });
  stream_.socket().async_wait(asio::socket_base::wait_read, [self = shared_from_this()](beast::error_code ec) {
    self->stopWatch();
    if (ec) return self->stream_.close();
    self->readHeader();
  });
}

void Session::readHeader() {
  parser_.emplace();
  parser_->header_limit(kMaxHeader);
  parser_->body_limit(kMaxBody);
  scanned_ = 0;
  lineLength_ = 0;
  stream_.expires_after(limits_.header);
  parseHeader();
}

// Reads until the whole header is in and parsed. The parser stores each line in a field of at most
// 64 KiB and throws on a longer one, so lines are measured before it sees them.
void Session::parseHeader() {
  if (buffer_.size() > 0) {
    if (headerLineTooLong()) return onHeader(http::error::header_limit);
    beast::error_code ec;
    std::size_t used = 0;
    try {
      used = parser_->put(buffer_.data(), ec);
    } catch (const std::length_error&) {
      return onHeader(http::error::header_limit);
    }
    buffer_.consume(used);
    scanned_ -= std::min(scanned_, used);
    if (ec != http::error::need_more) return onHeader(ec);  // the header is in, or it is malformed
  }
  stream_.async_read_some(buffer_.prepare(64 * 1024), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
    self->buffer_.commit(n);
    if (n > 0) self->progress_->moved();
    if (ec == asio::error::eof)
      ec = self->parser_->got_some() ? http::error::partial_message : http::error::end_of_stream;
    if (ec) return self->onHeader(ec);
    self->parseHeader();
  });
}

// True when a line of the header received so far is kMaxHeaderLine long or longer (its line end
// aside). Stops at the empty line that ends the header: what follows is a body.
bool Session::headerLineTooLong() {
  const char* data = static_cast<const char*>(buffer_.data().data());
  for (; scanned_ < buffer_.size(); ++scanned_) {
    char c = data[scanned_];
    bool afterReturn = lineLength_ > 0 && data[scanned_ - 1] == '\r';
    if (c == '\n') {
      if (lineLength_ == (afterReturn ? 1u : 0u)) return false;
      lineLength_ = 0;
      continue;
    }
    ++lineLength_;
    if (lineLength_ - (c == '\r' ? 1 : 0) >= kMaxHeaderLine) return true;
  }
  return false;
}

void Session::setIdle(bool idle) {
  if (idle_ == idle) return;
  idle_ = idle;
  connections_->setIdle(this, idle);
}

// Closes the connection once no byte of the body has come for limits_.bodyStall, or once the body is
// past its deadline: the read under way then breaks off and the body ends as broken.
void Session::watchBody() {
  lastByte_ = bodyStart_ = std::chrono::steady_clock::now();
  bodyReceived_ = 0;
  armBodyWatch();
}

// A body's deadline grows with what it has brought, so an honest body of any size meets it, while one
// that drips a byte at a time is cut off soon after the grace, whatever length it announced.
std::chrono::steady_clock::time_point Session::bodyDeadline() const {
  auto atRate = std::chrono::milliseconds(bodyReceived_ * 1000 / std::max<std::uint64_t>(limits_.bodyRate, 1));
  return bodyStart_ + limits_.bodyGrace + atRate;
}

void Session::armBodyWatch() {
  unsigned watch = ++watch_;
  timer_.expires_at(std::min(lastByte_ + limits_.bodyStall, bodyDeadline()));
  timer_.async_wait([self = shared_from_this(), watch](beast::error_code ec) {
    if (ec || watch != self->watch_) return;
    auto now = std::chrono::steady_clock::now();
    if (now - self->lastByte_ >= self->limits_.bodyStall || now >= self->bodyDeadline()) return self->stream_.close();
    self->armBodyWatch();
  });
}

void Session::stopWatch() {
  ++watch_;
  timer_.cancel();
}

void Session::onHeader(beast::error_code ec) {
  stream_.expires_never();
  setIdle(false);
  if (ec == http::error::body_limit) {  // told by Content-Length: none of the body is read
    Response res = callHandler(requestFromHeader(Request::BodyState::kTooLarge));
    if (res.bodySink) {
      sink_ = std::move(res.bodySink);
      return endBody(Request::BodyState::kTooLarge);
    }
    return respond(std::move(res), true);
  }
  if (ec == http::error::header_limit) return writeRaw(bareReply("431 Request Header Fields Too Large"), true);
  if (ec && isParseError(ec)) return writeRaw(bareReply("400 Bad Request"), true);
  if (ec) return stream_.close();  // timed out, or the client went away

  reply_ = callHandler(requestFromHeader(Request::BodyState::kComplete));
  sink_ = std::move(reply_.bodySink);

  const auto& msg = parser_->get();
  if (!parser_->is_done() && msg.version() >= 11 && beast::iequals(msg[http::field::expect], "100-continue")) {
    out_ = "HTTP/1.1 100 Continue\r\n\r\n";
    writeTimed(asio::buffer(out_), [self = shared_from_this()](beast::error_code written) {
      if (written) return self->stream_.close();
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

// A sink may have to wait its turn (another save of the same document is still arriving); the body is
// read only once it is ready. It waits at most limits_.takeBody, and then its own refusal goes out.
void Session::beginBody() {
  if (!sink_) return readBody();
  awaitingTaker_ = true;
  progress_->hold(true);
  auto started = std::make_shared<std::atomic<bool>>(false);
  sink_->start([self = shared_from_this(), started] {
    bool waited = started->load();
    asio::post(self->stream_.get_executor(), [self, waited] { self->onBodyTaken(waited); });
  });
  started->store(true);
  unsigned watch = ++watch_;
  timer_.expires_after(limits_.takeBody);
  timer_.async_wait([self = shared_from_this(), watch](beast::error_code ec) {
    if (!ec && watch == self->watch_) self->giveUpTaking();
  });
}

void Session::onBodyTaken(bool waited) {
  if (!awaitingTaker_) return;
  awaitingTaker_ = false;
  progress_->hold(false);
  takerWaited_ = waited;
  stopWatch();
  readBody();
}

void Session::giveUpTaking() {
  Response instead;
  if (!awaitingTaker_ || !sink_->withdraw(&instead)) return;  // else it has just been taken
  awaitingTaker_ = false;
  progress_->hold(false);
  sink_.reset();
  reply_ = Response();
  respond(std::move(instead), true);
}

void Session::readBody() {
  if (parser_->is_done()) return endBody(Request::BodyState::kComplete);
  watchBody();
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
  // Asked after every read that makes up the piece: each byte that came keeps the body alive.
  auto noteProgress = [self = shared_from_this(), seen = std::size_t{0}](const beast::error_code& ec,
                                                                         std::size_t n) mutable {
    if (n > seen) {
      self->lastByte_ = std::chrono::steady_clock::now();
      self->bodyReceived_ += n - seen;
      self->progress_->moved();
    }
    seen = n;
    return asio::transfer_all()(ec, n);
  };
  asio::async_read(stream_, asio::buffer(piece_.data(), want), std::move(noteProgress),
                   [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                     self->takePiece(std::string_view(self->piece_.data(), n));
                     self->bodyLeft_ -= n;
                     if (ec) return self->endBody(Request::BodyState::kBroken);
                     self->readSizedPiece();
                   });
}

// A chunked body goes through the parser, which also refuses it once it passes kMaxBody. Each read
// ends as soon as some of the body came, so that its progress is seen.
void Session::readChunkedPiece() {
  // Whatever the parser cannot take yet (an unfinished chunk-size line or trailer) waits in the buffer,
  // so the buffer's cap is the cap on those lines. Bytes that came with the header may already pass it;
  // then the cap is what is left of them.
  buffer_.max_size(std::max(buffer_.size(), kMaxChunkLine));
  auto& into = parser_->get().body();
  into.data = piece_.data();
  into.size = piece_.size();
  into.more = true;
  http::async_read_some(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t n) {
    auto& body = self->parser_->get().body();
    std::size_t got = self->piece_.size() - body.size;
    if (n > 0) self->progress_->moved();
    if (got > 0) {  // framing alone does not keep a body alive
      self->lastByte_ = std::chrono::steady_clock::now();
      self->bodyReceived_ += got;
    }
    self->takePiece(std::string_view(self->piece_.data(), got));
    if (ec == http::error::need_buffer || (!ec && !self->parser_->is_done())) return self->readChunkedPiece();
    if (ec == http::error::body_limit || ec == http::error::buffer_overflow)
      return self->endBody(Request::BodyState::kTooLarge);
    if (ec) return self->endBody(Request::BodyState::kBroken);
    self->endBody(Request::BodyState::kComplete);
  });
}

void Session::takePiece(std::string_view piece) {
  if (sink_ && !piece.empty()) sink_->write(piece);
}

// Whether the client has closed its side of the connection, which a save that had to wait takes to
// mean that it gave up waiting. Only what is already here is looked at; nothing is waited for.
bool Session::clientHasGone() {
  if (buffer_.size() > 0) return false;
  auto& socket = stream_.socket();
  beast::error_code ec;
  char next;
  socket.non_blocking(true, ec);
  if (ec) return false;
  socket.receive(asio::buffer(&next, 1), asio::socket_base::message_peek, ec);
  beast::error_code ignored;
  socket.non_blocking(false, ignored);
  return ec && ec != asio::error::would_block && ec != asio::error::try_again;
}

void Session::endBody(Request::BodyState bodyState) {
  stopWatch();
  buffer_.max_size(std::numeric_limits<std::size_t>::max());
  if (bodyState == Request::BodyState::kComplete && sink_ && takerWaited_ && clientHasGone())
    bodyState = Request::BodyState::kBroken;  // nobody waits for its answer: it must not be stored now
  takerWaited_ = false;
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
  respond(std::move(res), bodyState != Request::BodyState::kComplete);
}

void Session::respond(Response res, bool bodyUnread) {
  const auto& msg = parser_->get();
  ReplyHead head = replyHead(res, {msg.version(), msg.method_string() == "HEAD", msg.keep_alive(), bodyUnread});
  std::string out = std::move(head.bytes);
  if (head.withBody) {
    out += res.body;
    source_ = std::move(res.bodySource);
  }
  parser_.reset();
  if (!source_) piece_ = {};  // no body piece is held between requests
  writeRaw(std::move(out), head.close);
}

// Writes `buffers` within limits_.write, then calls `done`. Each byte the client takes is progress.
template <class Buffers, class Done>
void Session::writeTimed(const Buffers& buffers, Done done) {
  stream_.expires_after(limits_.write);
  auto noteProgress = [self = shared_from_this(), seen = std::size_t{0}](const beast::error_code& ec,
                                                                         std::size_t n) mutable {
    if (n > seen) self->progress_->moved();
    seen = n;
    return asio::transfer_all()(ec, n);
  };
  asio::async_write(stream_, buffers, std::move(noteProgress),
                    [self = shared_from_this(), done = std::move(done)](beast::error_code ec, std::size_t) mutable {
                      self->stream_.expires_never();
                      done(ec);
                    });
}

void Session::writeRaw(std::string bytes, bool close) {
  out_ = std::move(bytes);
  writeTimed(asio::buffer(out_),
             [self = shared_from_this(), close](beast::error_code ec) { self->onWritten(ec, close); });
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
  writeTimed(asio::buffer(piece_.data(), got), [self = shared_from_this(), close](beast::error_code ec) {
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
