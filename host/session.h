#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "http_message.h"

namespace kavrel {

// Limits of one connection.
inline constexpr std::chrono::seconds kHeaderDeadline{5};
inline constexpr std::size_t kMaxHeader = 1024 * 1024;

// One client connection: reads requests one after another (pipelined ones too, answered in order),
// hands each to the handler and writes its reply exactly as the handler built it. Only the header
// of a request is timed; bodies, replies and idle keep-alive time are not.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(boost::asio::ip::tcp::socket socket, std::shared_ptr<const Handler> handler);

  void start();

 private:
  using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;

  void awaitNextRequest();
  void readHeader();
  void onHeader(boost::beast::error_code ec);
  void readBody();
  void readSizedBody(std::size_t length);
  void readBodyStep(std::size_t length);
  void onBody(boost::beast::error_code ec);
  void respond(Request::BodyState bodyState);
  void writeRaw(std::string bytes, bool close);
  void onWritten(boost::beast::error_code ec, bool close);
  void closeGracefully();
  void drain();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<Parser> parser_;
  std::shared_ptr<const Handler> handler_;
  std::string head_;
};

}  // namespace kavrel
