#include <fcntl.h>

#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/socket_base.hpp>

#include "listener.h"

namespace kavrel {

namespace asio = boost::asio;
using asio::ip::tcp;

// SO_REUSEADDR lets a restarted host bind while connections of the previous one linger in TIME_WAIT;
// on Linux it never lets a second socket listen on a port that one already listens on. SO_REUSEPORT,
// which would, is never set.
Status listenExclusively(tcp::acceptor& acceptor, unsigned short port) {
  boost::system::error_code ec;
  acceptor.open(tcp::v4(), ec);
  if (!ec && ::fcntl(acceptor.native_handle(), F_SETFD, FD_CLOEXEC) != 0)
    ec.assign(errno, boost::system::system_category());
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(tcp::endpoint(asio::ip::address_v4::loopback(), port), ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (!ec) return Status::ok();
  acceptor.close();
  return Status::ioError("listen on 127.0.0.1:" + std::to_string(port) + ": " + ec.message());
}

}  // namespace kavrel
