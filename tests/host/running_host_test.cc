/*
 * Runs real listeners on ports picked by the system and asks holderIsOurs whether whatever answers
 * there knows the same key. A Holder serves from a thread of its own, either with a Server over a
 * handler or with a scripted socket, while the test thread takes its port and makes the client
 * calls. The last test also follows one authorised call, recording on the holder's thread what
 * each request carried.
 */
#include "running_host.h"

#include <gtest/gtest.h>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <mutex>
#include <optional>
#include <thread>

#include "access.h"
#include "fake_platform.h"
#include "platform/listener.h"
#include "server.h"

namespace kavrel {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using namespace std::chrono_literals;

const std::string kKey(64, 'a');

// What holds the port in a test: a real server over a handler, or a plain socket that answers what it is told.
class Holder {
 public:
  // Port 0 lets the system choose, so the number is read back before the acceptor moves into the
  // server. start() comes before the thread because run() returns at once when the context has no
  // work.
  explicit Holder(Handler handler) {
    tcp::acceptor acceptor(io_);
    EXPECT_TRUE(listenExclusively(acceptor, 0).isOk());
    port_ = acceptor.local_endpoint().port();
    server_.emplace(io_, std::move(acceptor), std::move(handler));
    server_->start();
    thread_ = std::thread([this] { io_.run(); });
  }
  // Accepts one connection, reads what comes and answers `reply` (nothing at all when empty).
  explicit Holder(std::string reply) : acceptor_(io_) {
    EXPECT_TRUE(listenExclusively(*acceptor_, 0).isOk());
    port_ = acceptor_->local_endpoint().port();
    thread_ = std::thread([this, reply] {
      boost::system::error_code ec;
      tcp::socket s(io_);
      acceptor_->accept(s, ec);
      if (ec) return;
      char buf[4096];
      s.read_some(asio::buffer(buf), ec);
      if (!reply.empty()) {
        asio::write(s, asio::buffer(reply), ec);
        // After this the read below ends with an error instead of waiting, so a holder that has
        // replied does not depend on the caller hanging up.
        s.shutdown(tcp::socket::shutdown_both, ec);
      }
      while (!ec) s.read_some(asio::buffer(buf), ec);  // holds the connection until the caller gives up
    });
  }
  ~Holder() {
    io_.stop();
    if (acceptor_) acceptor_->close();
    thread_.join();
  }
  unsigned short port() const { return port_; }

 private:
  asio::io_context io_;
  unsigned short port_ = 0;
  std::optional<Server> server_;
  // Filled by the scripted constructor alone; the other one hands its acceptor to server_, and the
  // destructor tells the two apart by this.
  std::optional<tcp::acceptor> acceptor_;
  std::thread thread_;
};

TEST(RunningHost, OnlyOurOwnHostPassesTheChallenge) {
  FakePlatform os;
  // The second gate differs in its key and nothing else, so its refusal rests on the key.
  AccessGate ours(os, kKey), other(os, std::string(64, 'b'));
  Holder ourHost(helloHandler(ours)), otherHost(helloHandler(other));
  Holder echoing([](const Request& req) {  // hands back whatever it was asked
    Response r;
    r.setBody(std::string(req.query()));
    return r;
  });
  EXPECT_TRUE(holderIsOurs(os, kKey, 3s, ourHost.port()));
  EXPECT_FALSE(holderIsOurs(os, kKey, 3s, otherHost.port()));
  EXPECT_FALSE(holderIsOurs(os, kKey, 3s, echoing.port()));
}

TEST(RunningHost, ForeignHoldersAreNotOurs) {
  struct Case {
    const char* name;
    std::string reply;
  };
  const Case kCases[] = {
      {"says nothing", ""},
      {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n"},
      {"a web page", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"},
      {"a reply too large", "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(100000, 'x')},
  };
  FakePlatform os;
  for (const Case& c : kCases) {
    Holder holder(c.reply);
    auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(holderIsOurs(os, kKey, 1s, holder.port())) << c.name;
    // The silent holder keeps its connection open, so there the 1 s limit has to end the call; 10
    // s leaves room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 10s) << c.name << ": the limit held";
  }
  unsigned short closed;
  {
    Holder gone("");
    closed = gone.port();
  }
  EXPECT_FALSE(holderIsOurs(os, kKey, 1s, closed)) << "nothing listens";
}

TEST(RunningHost, TheChallengeCarriesNoKeyAndTheCallCarriesIt) {
  FakePlatform os;
  AccessGate gate(os, kKey);
  // The handler runs on the holder's thread and the assertions on the test's, so both take this
  // lock around `seen`.
  std::mutex mu;
  std::vector<std::string> seen;
  Handler hello = helloHandler(gate);
  Holder holder([&](const Request& req) {
    {
      std::lock_guard lock(mu);
      // Recorded before the request is routed, so a refused one would show up too; "-" marks a
      // request without the key header.
      seen.push_back(req.target + " key=" + std::string(req.header("X-Kavrel-Key").value_or("-")));
    }
    if (req.path() == "/api/hello") return hello(req);
    return ownerOnly(gate, [](const Request& r) {
      Response ok;
      ok.setBody(std::string(r.header("Content-Type").value_or("")));
      return ok;
    })(req);
  });
  ASSERT_TRUE(holderIsOurs(os, kKey, 3s, holder.port()));
  HostReply reply;
  ASSERT_TRUE(callRunningHost(kKey, "POST", "/api/window", "{}", &reply, 3s, holder.port()).isOk());
  EXPECT_EQ(200, reply.status);
  EXPECT_EQ("application/json", reply.body);
  std::lock_guard lock(mu);
  ASSERT_EQ(2u, seen.size());
  // The line holds both target and header, so this rules the key out of the query as well.
  EXPECT_EQ(seen[0].find(kKey), std::string::npos) << seen[0];
  EXPECT_EQ("/api/window key=" + kKey, seen[1]);
}

}  // namespace
}  // namespace kavrel
