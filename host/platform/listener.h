#pragma once

#include <boost/asio/ip/tcp.hpp>

#include "../status.h"

namespace kavrel {

// Opens `acceptor` listening on 127.0.0.1:`port` (IPv4 loopback only) so that no other socket, of
// this process or another, can bind that port while it is open: the bound port is the program's
// single-instance lock. The listening socket is not inherited by programs started later.
Status listenExclusively(boost::asio::ip::tcp::acceptor& acceptor, unsigned short port);

// The platform's own step between opening the socket and binding it: the options that keep the port ours
// alone, and no inheritance by programs started later.
void makeExclusive(boost::asio::ip::tcp::acceptor& acceptor, boost::system::error_code& ec);

}  // namespace kavrel
