#include "platform/listener.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

namespace kavrel {
namespace {

using boost::asio::ip::tcp;

// The port is the single-instance lock: while one listener holds it, a second cannot bind it.
TEST(Listener, HoldsItsPortAlone) {
  boost::asio::io_context io;
  tcp::acceptor first(io);
  ASSERT_TRUE(listenExclusively(first, 0).isOk());
  tcp::endpoint bound = first.local_endpoint();
  EXPECT_EQ("127.0.0.1", bound.address().to_string());

  tcp::acceptor second(io);
  Status s = listenExclusively(second, bound.port());
  EXPECT_FALSE(s.isOk());
  EXPECT_FALSE(second.is_open());

  first.close();
  tcp::acceptor third(io);
  EXPECT_TRUE(listenExclusively(third, bound.port()).isOk()) << "the port is free again once released";
}

// A host restarted after a crash must not wait for the old connections to leave TIME_WAIT.
TEST(Listener, RebindsWhileOldConnectionsLinger) {
  boost::asio::io_context io;
  tcp::acceptor first(io);
  ASSERT_TRUE(listenExclusively(first, 0).isOk());
  const unsigned short port = first.local_endpoint().port();

  tcp::socket client(io), served(io);
  client.connect(first.local_endpoint());
  first.accept(served);
  served.close();  // the side that closes first keeps the connection in TIME_WAIT
  client.close();
  first.close();

  tcp::acceptor second(io);
  EXPECT_TRUE(listenExclusively(second, port).isOk());
}

}  // namespace
}  // namespace kavrel
