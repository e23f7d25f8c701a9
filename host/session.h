#pragma once

#include <atomic>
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

#include "connections.h"
#include "http_message.h"

namespace kavrel {

inline constexpr std::size_t kMaxHeader = 1024 * 1024;
// A header line (the request line included) this long or longer is refused like a header over kMaxHeader.
inline constexpr std::size_t kMaxHeaderLine = 64 * 1024;
// Bodies travel in pieces of at most this size, both ways.
inline constexpr std::size_t kBodyPiece = 1024 * 1024;

// A chunk-size line (with its extensions) and the trailer block of a chunked body are refused at this
// length: they must be held whole to be parsed, and the client never sends chunked bodies.
inline constexpr std::size_t kMaxChunkLine = 16 * 1024;

// How long a connection may keep the host waiting, and how many it may hold open.
struct ConnectionLimits {
  // For a request's header, from its first byte (on a new connection, from the connection).
  std::chrono::milliseconds header{std::chrono::seconds(5)};
  // For the next byte of a body; a body that stops arriving is abandoned and the connection closed.
  std::chrono::milliseconds bodyStall{std::chrono::seconds(15)};
  // For a whole body: bodyGrace plus the time the bytes received so far take at bodyRate. A body that
  // arrives slower than that on average, however steadily, is abandoned and the connection closed.
  std::chrono::milliseconds bodyGrace{std::chrono::seconds(15)};
  std::uint64_t bodyRate = 1024 * 1024;  // bytes per second
  // For the handler to take a body (a save waits for its document's turn); after that its refusal goes out.
  std::chrono::milliseconds takeBody{std::chrono::seconds(20)};
  // For each piece of a reply (at most kBodyPiece) to be taken by the client.
  std::chrono::milliseconds write{std::chrono::seconds(15)};
  // For the next request on a kept-alive connection.
  std::chrono::milliseconds idle{std::chrono::seconds(60)};
  // Open connections; one more makes room as Connections says.
  std::size_t connections = 256;
  // A busy connection that has moved no byte for this long is not making progress, and may be closed.
  std::chrono::milliseconds stalled{std::chrono::seconds(1)};
};

// One client connection: reads requests one after another (pipelined ones too, answered in order),
// hands each to the handler once its header is in, passes the body to the handler's sink (or drops
// it) and then writes the reply exactly as the handler built it. The header, a body, the wait for the
// handler to take a body, each piece of a reply and the wait between requests are all timed.
class Session : public Evictable, public std::enable_shared_from_this<Session> {
 public:
  Session(boost::asio::ip::tcp::socket socket, std::shared_ptr<const Handler> handler,
          std::shared_ptr<Connections> connections, const ConnectionLimits& limits);
  ~Session();

  // Whether the connection is counted; when it is not, it is closed unserved.
  bool admit();
  void start();
  void evict() override;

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
  std::chrono::steady_clock::time_point bodyDeadline() const;
  bool clientHasGone();
  void stopWatch();
  Request requestFromHeader(Request::BodyState bodyState);
  Response callHandler(const Request& req);
  void beginBody();
  void onBodyTaken(bool waited);
  void giveUpTaking();
  void readBody();
  void readSizedPiece();
  void readChunkedPiece();
  void takePiece(std::string_view piece);
  void endBody(Request::BodyState bodyState);
  void respond(Response res, bool bodyUnread);
  void writeRaw(std::string bytes, bool close);
  template <class Buffers, class Done>
  void writeTimed(const Buffers& buffers, Done done);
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
  std::chrono::steady_clock::time_point bodyStart_;  // when reading the body began
  std::uint64_t bodyReceived_ = 0;                   // bytes of the body taken so far
  std::shared_ptr<Progress> progress_ = std::make_shared<Progress>();
  bool awaitingTaker_ = false;  // the body waits for the handler to take it
  bool takerWaited_ = false;    // the handler took the body only after a wait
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
