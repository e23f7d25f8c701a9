#include <fcntl.h>

#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/socket_base.hpp>

#include "listener.h"

namespace kavrel {

namespace asio = boost::asio;
using asio::ip::tcp;

// Neither SO_REUSEADDR nor SO_REUSEPORT is set: either would let a second process share the port.
Status listenExclusively(tcp::acceptor& acceptor, unsigned short port) {
  boost::system::error_code ec;
  acceptor.open(tcp::v4(), ec);
  if (!ec && ::fcntl(acceptor.native_handle(), F_SETFD, FD_CLOEXEC) != 0)
    ec.assign(errno, boost::system::system_category());
  if (!ec) acceptor.bind(tcp::endpoint(asio::ip::address_v4::loopback(), port), ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (!ec) return Status::ok();
  acceptor.close();
  return Status::ioError("listen on 127.0.0.1:" + std::to_string(port) + ": " + ec.message());
}

}  // namespace kavrel
