#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>

#include "http_message.h"

namespace kavrel {

// The fixed address the host serves on.
inline constexpr unsigned short kPort = 17852;

// The accept loop: every connection gets a Session of its own over the one shared handler.
class Server {
 public:
  Server(boost::asio::io_context& io, boost::asio::ip::tcp::acceptor acceptor, Handler handler);

  // Starts accepting; the work runs on whichever threads run the io_context.
  void start();

 private:
  void accept();

  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer retry_;
  std::shared_ptr<const Handler> handler_;
};

}  // namespace kavrel
