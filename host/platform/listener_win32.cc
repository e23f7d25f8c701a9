#include <windows.h>
#include <winsock2.h>

#include "listener.h"

namespace kavrel {

// SO_EXCLUSIVEADDRUSE and never SO_REUSEADDR: on Windows SO_REUSEADDR would let another process
// bind the same port over ours and take the connections meant for this one.
void makeExclusive(boost::asio::ip::tcp::acceptor& acceptor, boost::system::error_code& ec) {
  SOCKET socket = static_cast<SOCKET>(acceptor.native_handle());
  BOOL on = TRUE;
  if (::setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on) != 0) {
    ec.assign(::WSAGetLastError(), boost::system::system_category());
    return;
  }
  ::SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
}

}  // namespace kavrel
