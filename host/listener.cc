/*
 * Opens, restricts, binds and listens in that order, each step running only if the previous ones
 * succeeded; the exclusivity options must be set before the bind to affect it.
 */
#include "platform/listener.h"

#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/socket_base.hpp>

namespace kavrel {

namespace asio = boost::asio;
using asio::ip::tcp;

Status listenExclusively(tcp::acceptor& acceptor, unsigned short port) {
  boost::system::error_code ec;
  acceptor.open(tcp::v4(), ec);
  if (!ec) makeExclusive(acceptor, ec);
  if (!ec) acceptor.bind(tcp::endpoint(asio::ip::address_v4::loopback(), port), ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (!ec) return Status::ok();
  // `ec` is not passed here, so it still holds the failed step's error for the message.
  acceptor.close();
  return Status::ioError("listen on 127.0.0.1:" + std::to_string(port) + ": " + ec.message());
}

}  // namespace kavrel
