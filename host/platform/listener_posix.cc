#include <fcntl.h>

#include "listener.h"

namespace kavrel {

// SO_REUSEADDR lets a restarted host bind while connections of the previous one linger in TIME_WAIT;
// on Linux it never lets a second socket listen on a port that one already listens on. SO_REUSEPORT,
// which would, is never set.
void makeExclusive(boost::asio::ip::tcp::acceptor& acceptor, boost::system::error_code& ec) {
  if (::fcntl(acceptor.native_handle(), F_SETFD, FD_CLOEXEC) != 0) {
    ec.assign(errno, boost::system::system_category());
    return;
  }
  acceptor.set_option(boost::asio::ip::tcp::acceptor::reuse_address(true), ec);
}

}  // namespace kavrel
