#include "server.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/listener.h"

namespace kavrel {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using namespace std::chrono_literals;

// A server with short limits on a free loopback port, served by a thread of its own.
class TestServer {
 public:
  TestServer(Handler handler, const ConnectionLimits& limits) {
    tcp::acceptor acceptor(io_);
    EXPECT_TRUE(listenExclusively(acceptor, 0).isOk());
    at_ = acceptor.local_endpoint();
    server_.emplace(io_, std::move(acceptor), std::move(handler), limits);
    server_->start();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~TestServer() {
    io_.stop();
    thread_.join();
  }

  tcp::endpoint at() const { return at_; }

 private:
  asio::io_context io_;
  tcp::endpoint at_;
  std::optional<Server> server_;
  std::thread thread_;
};

// The client's side: plain connections whose reads give up after a generous wait, so that a
// server that never answers fails the test instead of hanging it.
class Client {
 public:
  struct Received {
    std::string bytes;
    bool closed = false;
  };

  tcp::socket connect(const tcp::endpoint& at) {
    tcp::socket s(io_);
    s.connect(at);
    return s;
  }

  void send(tcp::socket& s, std::string_view bytes) { asio::write(s, asio::buffer(bytes)); }

  // Reads until `enough` says so or the server closes the connection.
  Received readUntil(tcp::socket& s, const std::function<bool(const std::string&)>& enough) {
    Received got;
    std::array<char, 64 * 1024> buf;
    std::function<void()> next = [&] {
      s.async_read_some(asio::buffer(buf), [&](boost::system::error_code ec, std::size_t n) {
        got.bytes.append(buf.data(), n);
        if (ec) got.closed = true;
        if (!ec && !enough(got.bytes)) next();
      });
    };
    next();
    io_.restart();
    io_.run_for(20s);
    if (!io_.stopped()) {  // gave up waiting: the read still pending is cancelled
      s.cancel();
      io_.run();
    }
    return got;
  }

  // One whole reply (this server's test handlers always give a Content-Length).
  Received reply(tcp::socket& s) {
    return readUntil(s, [](const std::string& bytes) {
      std::size_t end = bytes.find("\r\n\r\n");
      if (end == std::string::npos) return false;
      std::size_t at = bytes.find("Content-Length: ");
      std::size_t length = at < end ? std::stoul(bytes.substr(at + 16)) : 0;
      return bytes.size() >= end + 4 + length;
    });
  }

  // Everything until the server closes the connection.
  Received untilClosed(tcp::socket& s) {
    return readUntil(s, [](const std::string&) { return false; });
  }

 private:
  asio::io_context io_;
};

Handler answersOk() {
  return [](const Request&) {
    Response r;
    r.setBody("ok");
    return r;
  };
}

// Takes a body and tells how it ended.
class RecordingSink : public BodySink {
 public:
  explicit RecordingSink(std::atomic<int>* ended) : ended_(ended) {}
  void write(std::string_view piece) override { received += piece; }
  Response finish(Request::BodyState state) override {
    *ended_ = static_cast<int>(state);
    Response r;
    r.setBody(received);
    return r;
  }
  std::string received;

 private:
  std::atomic<int>* ended_;
};

constexpr int kNotEnded = -1;

// What `ended` holds once the server has told the sink, waiting up to 5 s: the server does that on its own
// thread, and the client may see the connection close first.
int whenEnded(const std::atomic<int>& ended) {
  for (auto limit = std::chrono::steady_clock::now() + 5s;
       ended.load() == kNotEnded && std::chrono::steady_clock::now() < limit;)
    std::this_thread::sleep_for(5ms);
  return ended.load();
}

TEST(Server, ABodyThatStopsArrivingIsAbandoned) {
  std::atomic<int> ended = kNotEnded;
  ConnectionLimits limits;
  limits.bodyStall = 2s;
  TestServer server(
      [&](const Request&) {
        Response r;
        r.bodySink = std::make_shared<RecordingSink>(&ended);
        return r;
      },
      limits);
  Client client;

  // A body that keeps moving is read to its end, however long it takes as a whole.
  tcp::socket slow = client.connect(server.at());
  client.send(slow, "POST /save HTTP/1.1\r\nHost: h\r\nContent-Length: 15\r\n\r\n");
  for (int i = 0; i < 15; ++i) {
    std::this_thread::sleep_for(250ms);
    client.send(slow, "x");
  }
  Client::Received whole = client.reply(slow);
  EXPECT_NE(std::string::npos, whole.bytes.find("\r\n\r\nxxxxxxxxxxxxxxx")) << whole.bytes;
  EXPECT_EQ(static_cast<int>(Request::BodyState::kComplete), ended.load());

  ended = kNotEnded;
  tcp::socket stalled = client.connect(server.at());
  client.send(stalled, "POST /save HTTP/1.1\r\nHost: h\r\nContent-Length: 100\r\n\r\n{\"farm\":1,");
  EXPECT_TRUE(client.untilClosed(stalled).closed);
  EXPECT_EQ(static_cast<int>(Request::BodyState::kBroken), whenEnded(ended));
}

TEST(Server, AKeptAliveConnectionClosesWhenNoRequestComes) {
  ConnectionLimits limits;
  limits.idle = 300ms;
  TestServer server(answersOk(), limits);
  Client client;
  tcp::socket s = client.connect(server.at());
  client.send(s, "GET / HTTP/1.1\r\nHost: h\r\n\r\n");
  Client::Received first = client.reply(s);
  EXPECT_FALSE(first.closed);
  EXPECT_NE(std::string::npos, first.bytes.find("\r\n\r\nok"));
  Client::Received rest = client.untilClosed(s);
  EXPECT_TRUE(rest.closed);
  EXPECT_EQ("", rest.bytes);
}

TEST(Server, TheConnectionIdleLongestMakesRoomForANewOne) {
  ConnectionLimits limits;
  limits.connections = 3;
  TestServer server(answersOk(), limits);
  Client client;
  std::vector<tcp::socket> open;
  for (int i = 0; i < 3; ++i) {
    open.push_back(client.connect(server.at()));
    client.send(open.back(), "GET / HTTP/1.1\r\nHost: h\r\n\r\n");
    ASSERT_FALSE(client.reply(open.back()).closed);
  }
  // The second has since been used again, so the first has waited longest.
  client.send(open[1], "GET / HTTP/1.1\r\nHost: h\r\n\r\n");
  ASSERT_FALSE(client.reply(open[1]).closed);

  tcp::socket fresh = client.connect(server.at());
  client.send(fresh, "GET / HTTP/1.1\r\nHost: h\r\n\r\n");
  EXPECT_NE(std::string::npos, client.reply(fresh).bytes.find("\r\n\r\nok"));
  EXPECT_TRUE(client.untilClosed(open[0]).closed);
  for (int i : {1, 2}) {
    client.send(open[i], "GET / HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_NE(std::string::npos, client.reply(open[i]).bytes.find("\r\n\r\nok")) << "connection " << i;
  }
}

TEST(Server, AHeaderLineOf64KiBIsRefused) {
  struct Case {
    const char* name;
    std::string request;
    const char* status;
  };
  auto field = [](std::size_t lineLength) {
    return "GET / HTTP/1.1\r\nHost: h\r\nX-Long: " + std::string(lineLength - 8, 'a') + "\r\n\r\n";
  };
  std::string manyLines = "GET / HTTP/1.1\r\n";
  for (int i = 0; i < 20; ++i) manyLines += "X-Many: " + std::string(60000, 'b') + "\r\n";
  const Case kCases[] = {
      {"field line just short", field(kMaxHeaderLine - 1), "HTTP/1.1 200 OK"},
      {"field line of 64 KiB", field(kMaxHeaderLine), "HTTP/1.1 431 Request Header Fields Too Large"},
      {"field value the parser cannot store", field(70000), "HTTP/1.1 431 Request Header Fields Too Large"},
      {"request line", "GET /" + std::string(70000, 'a') + " HTTP/1.1\r\nHost: h\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"header block over 1 MiB", manyLines, "HTTP/1.1 431 Request Header Fields Too Large"},
  };
  TestServer server(answersOk(), {});
  Client client;
  for (const Case& c : kCases) {
    tcp::socket s = client.connect(server.at());
    client.send(s, c.request);
    Client::Received got = client.reply(s);
    EXPECT_TRUE(got.bytes.starts_with(c.status)) << c.name << ": " << got.bytes.substr(0, 60);
  }
}

}  // namespace
}  // namespace kavrel
