#include "server.h"

#include <boost/asio/strand.hpp>
#include <chrono>
#include <utility>

namespace kavrel {

Server::Server(boost::asio::io_context& io, boost::asio::ip::tcp::acceptor acceptor, Handler handler,
               const ConnectionLimits& limits)
    : acceptor_(std::move(acceptor)),
      retry_(io),
      handler_(std::make_shared<const Handler>(std::move(handler))),
      limits_(limits),
      connections_(std::make_shared<Connections>(limits.connections, limits.stalled)) {}

void Server::start() { accept(); }

void Server::accept() {
  // Each connection runs on a strand of its own: several threads run the io_context, and one
  // connection's socket and header deadline must never be touched by two of them at once.
  acceptor_.async_accept(boost::asio::make_strand(acceptor_.get_executor()),
                         [this](boost::system::error_code ec, boost::asio::ip::tcp::socket socket) {
                           if (ec == boost::asio::error::operation_aborted) return;
                           if (!ec) {
                             auto session =
                                 std::make_shared<Session>(std::move(socket), handler_, connections_, limits_);
                             if (session->admit()) session->start();  // else it closes unserved
                             accept();
                             return;
                           }
                           // Out of descriptors or a dropped connection: wait a moment rather than spin.
                           retry_.expires_after(std::chrono::milliseconds(50));
                           retry_.async_wait([this](boost::system::error_code) { accept(); });
                         });
}

}  // namespace kavrel
