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

}  // namespace
}  // namespace kavrel
