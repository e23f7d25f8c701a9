#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "http_message.h"

namespace kavrel {

inline constexpr std::size_t kMaxHeader = 1024 * 1024;
// A header line (the request line included) this long or longer is refused like a header over kMaxHeader.
inline constexpr std::size_t kMaxHeaderLine = 64 * 1024;
// Bodies travel in pieces of at most this size, both ways.
inline constexpr std::size_t kBodyPiece = 1024 * 1024;

// How long a connection may keep the host waiting, and how many it may hold open.
struct ConnectionLimits {
  // For a request's header, from its first byte (on a new connection, from the connection).
  std::chrono::milliseconds header{std::chrono::seconds(5)};
  // For the next byte of a body; a body that stops arriving is abandoned and the connection closed.
  std::chrono::milliseconds bodyStall{std::chrono::seconds(15)};
  // For the next request on a kept-alive connection.
  std::chrono::milliseconds idle{std::chrono::seconds(60)};
  // Open connections; one more closes the connection that has waited longest for its next request.
  std::size_t connections = 256;
};

class Session;

// The open connections of one server. When a new one makes too many, the one that has waited
// longest between requests is closed (else the oldest), so that a page's fresh connection is
// always served however many others are held open. Shared by every connection's thread.
class Connections {
 public:
  explicit Connections(std::size_t cap) : cap_(cap) {}

  void add(const std::shared_ptr<Session>& session);
  void remove(const Session* session);
  // Whether `session` waits between requests (or for its first one).
  void setIdle(const Session* session, bool idle);

 private:
  struct Entry {
    const Session* session;
    std::weak_ptr<Session> handle;
    bool idle = true;
    std::uint64_t idleSince = 0;  // when it last became idle, in the order of events here
  };

  std::mutex mu_;
  std::size_t cap_;
  std::list<Entry> open_;  // oldest first
  std::uint64_t clock_ = 0;
};

// One client connection: reads requests one after another (pipelined ones too, answered in order),
// hands each to the handler once its header is in, passes the body to the handler's sink (or drops
// it) and then writes the reply exactly as the handler built it. The header, each byte of a body
// and the wait between requests are timed; writing a reply is not.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(boost::asio::ip::tcp::socket socket, std::shared_ptr<const Handler> handler,
          std::shared_ptr<Connections> connections, const ConnectionLimits& limits);
  ~Session();

  void start();
  // Closes the connection, whatever it is doing.
  void evict();

 private:
  using Parser = boost::beast::http::request_parser<boost::beast::http::buffer_body>;

  void awaitNextRequest();
  void readHeader();
  void parseHeader();
  bool headerLineTooLong();
  void onHeader(boost::beast::error_code ec);
  void setIdle(bool idle);
  void watchBody();
  void armBodyWatch();
  void stopWatch();
  Request requestFromHeader(Request::BodyState bodyState);
  Response callHandler(const Request& req);
  void beginBody();
  void readBody();
  void readSizedPiece();
  void readChunkedPiece();
  void takePiece(std::string_view piece);
  void endBody(Request::BodyState bodyState);
  void respond(Response res, Request::BodyState bodyState);
  void writeRaw(std::string bytes, bool close);
  void onWritten(boost::beast::error_code ec, bool close);
  void sendPiece(bool close);
  void closeGracefully();
  void drain();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<Parser> parser_;
  std::shared_ptr<const Handler> handler_;
  std::shared_ptr<Connections> connections_;
  ConnectionLimits limits_;
  boost::asio::steady_timer timer_;                 // the wait between requests, or a body's progress
  unsigned watch_ = 0;                              // which wait the timer is for; an older one that fires does nothing
  std::chrono::steady_clock::time_point lastByte_;  // when the body last moved
  bool idle_ = true;
  std::size_t scanned_ = 0;  // bytes of the buffered header already checked for long lines
  std::size_t lineLength_ = 0;
  Response reply_;                      // the reply of a handler that takes no body, sent once the body is read
  std::shared_ptr<BodySink> sink_;      // where the body of the current request goes; none: it is dropped
  std::uint64_t bodyLeft_ = 0;          // bytes of a body of known length still to read
  std::vector<char> piece_;             // one piece of a body, in or out
  std::shared_ptr<BodySource> source_;  // the rest of a reply's body
  std::string out_;
};

}  // namespace kavrel
