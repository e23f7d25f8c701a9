#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>

#include "address.h"
#include "http_message.h"
#include "session.h"

namespace kavrel {

// The accept loop: every connection gets a Session of its own over the one shared handler, within
// `limits`.
class Server {
 public:
  Server(boost::asio::io_context& io, boost::asio::ip::tcp::acceptor acceptor, Handler handler,
         const ConnectionLimits& limits = {});

  // Starts accepting; the work runs on whichever threads run the io_context.
  void start();

 private:
  void accept();

  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer retry_;
  std::shared_ptr<const Handler> handler_;
  ConnectionLimits limits_;
  std::shared_ptr<Connections> connections_;
};

}  // namespace kavrel
