#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "http_message.h"

namespace kavrel {

// Limits of one connection.
inline constexpr std::chrono::seconds kHeaderDeadline{5};
inline constexpr std::size_t kMaxHeader = 1024 * 1024;
// Bodies travel in pieces of at most this size, both ways.
inline constexpr std::size_t kBodyPiece = 1024 * 1024;

// One client connection: reads requests one after another (pipelined ones too, answered in order),
// hands each to the handler once its header is in, passes the body to the handler's sink (or drops
// it) and then writes the reply exactly as the handler built it. Only the header of a request is
// timed; bodies, replies and idle keep-alive time are not.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(boost::asio::ip::tcp::socket socket, std::shared_ptr<const Handler> handler);

  void start();

 private:
  using Parser = boost::beast::http::request_parser<boost::beast::http::buffer_body>;

  void awaitNextRequest();
  void readHeader();
  void onHeader(boost::beast::error_code ec);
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
  Response reply_;                      // the reply of a handler that takes no body, sent once the body is read
  std::shared_ptr<BodySink> sink_;      // where the body of the current request goes; none: it is dropped
  std::uint64_t bodyLeft_ = 0;          // bytes of a body of known length still to read
  std::vector<char> piece_;             // one piece of a body, in or out
  std::shared_ptr<BodySource> source_;  // the rest of a reply's body
  std::string out_;
};

}  // namespace kavrel
