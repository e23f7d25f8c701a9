#include <windows.h>
#include <winsock2.h>

#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/socket_base.hpp>

#include "listener.h"

namespace kavrel {

namespace asio = boost::asio;
using asio::ip::tcp;

// SO_EXCLUSIVEADDRUSE and never SO_REUSEADDR: on Windows SO_REUSEADDR would let another process
// bind the same port over ours and take the connections meant for this one.
Status listenExclusively(tcp::acceptor& acceptor, unsigned short port) {
  boost::system::error_code ec;
  acceptor.open(tcp::v4(), ec);
  SOCKET socket = ec ? INVALID_SOCKET : static_cast<SOCKET>(acceptor.native_handle());
  if (!ec) {
    BOOL on = TRUE;
    if (::setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on) != 0)
      ec.assign(::WSAGetLastError(), boost::system::system_category());
  }
  if (!ec) ::SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
  if (!ec) acceptor.bind(tcp::endpoint(asio::ip::address_v4::loopback(), port), ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (!ec) return Status::ok();
  acceptor.close();
  return Status::ioError("listen on 127.0.0.1:" + std::to_string(port) + ": " + ec.message());
}

}  // namespace kavrel
