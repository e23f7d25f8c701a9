/*
 * Drives the HTTP server over real sockets and checks its limits on time, size and number of
 * connections, along with how a body sink is told that its body ended. TestServer runs the server
 * on its own thread, while Client works from the test thread and waits for replies with a bounded
 * read. Handlers and sinks run on the server's thread, so they report through atomics which the
 * tests poll. Those atomics are declared before the server, whose destructor joins the thread
 * before they go away.
 */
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

#include "document_store.h"
#include "fake_platform.h"
#include "platform/listener.h"

namespace kavrel {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using namespace std::chrono_literals;

// A server with short limits on a free loopback port, served by a thread of its own.
class TestServer {
 public:
  // The endpoint is read before the acceptor moves into the server, and start() queues work before
  // the thread enters run(), which would otherwise return at once.
  TestServer(Handler handler, const ConnectionLimits& limits) {
    tcp::acceptor acceptor(io_);
    EXPECT_TRUE(listenExclusively(acceptor, 0).isOk());
    at_ = acceptor.local_endpoint();
    server_.emplace(io_, std::move(acceptor), std::move(handler), limits);
    server_->start();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~TestServer() {
    // Stopping makes run() return so that the join can finish; the members are destroyed after
    // that, when no thread uses them. server_ goes before the io_ it works on because it is
    // declared later.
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
  // For a connection the server may already have closed.
  bool trySend(tcp::socket& s, std::string_view bytes) {
    boost::system::error_code ec;
    asio::write(s, asio::buffer(bytes), ec);
    return !ec;
  }

  // Reads until `enough` says so or the server closes the connection.
  Received readUntil(tcp::socket& s, const std::function<bool(const std::string&)>& enough) {
    Received got;
    std::array<char, 64 * 1024> buf;
    // Each completed read starts the next through this function. The handlers hold references to
    // these locals, which is sound because readUntil returns only when no read is pending.
    std::function<void()> next = [&] {
      s.async_read_some(asio::buffer(buf), [&](boost::system::error_code ec, std::size_t n) {
        got.bytes.append(buf.data(), n);
        if (ec) got.closed = true;
        if (!ec && !enough(got.bytes)) next();
      });
    };
    next();
    // The previous call left the context stopped, and without a restart run_for would return at
    // once with nothing read.
    io_.restart();
    io_.run_for(20s);
    // A context that ran out of work is stopped; one that is not still has a read pending on
    // `buf`. The run() after the cancel delivers that read's handler while `buf` and `got` still
    // exist.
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
      // A missing header gives npos, which is not below `end`, so the length is 0, and a match
      // inside the body is ignored likewise. The 16 skips "Content-Length: ". For "HTTP/1.1 200
      // OK", "Content-Length: 2" and the body "ok", `end` is 34 and the reply is whole at 34 + 4 +
      // 2 = 40 bytes.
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
  // The state is stored before the response exists, so a client that has read the whole reply can
  // load it without waiting. The body is sent back so that a test can compare what arrived.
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

// Put in `ended` before a request, so that a sink which has not finished can be told from one that
// has.
constexpr int kNotEnded = -1;

// Polls every 5 ms and gives up after 10 s. The condition is checked before the clock, so one that
// already holds succeeds without a sleep.
bool waitUntil(const std::function<bool()>& done) {
  for (auto limit = std::chrono::steady_clock::now() + 10s; !done();) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Each request gets a sink of its own, but they all write to the same `ended`, so it must outlive
// the server and be reset between requests that are told apart by it.
Handler takesBodies(std::atomic<int>* ended) {
  return [ended](const Request&) {
    Response r;
    r.bodySink = std::make_shared<RecordingSink>(ended);
    return r;
  };
}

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
  // Fifteen gaps of 250 ms make 3.75 s, well over the 2 s stall limit, while each gap stays far
  // below it. A limit on the whole body would fail here.
  for (int i = 0; i < 15; ++i) {
    std::this_thread::sleep_for(250ms);
    client.send(slow, "x");
  }
  Client::Received whole = client.reply(slow);
  EXPECT_NE(std::string::npos, whole.bytes.find("\r\n\r\nxxxxxxxxxxxxxxx")) << whole.bytes;
  EXPECT_EQ(static_cast<int>(Request::BodyState::kComplete), ended.load());

  ended = kNotEnded;
  tcp::socket stalled = client.connect(server.at());
  // Ten of the 100 promised bytes are sent and then nothing, so the stall limit has to end this
  // one.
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
  // The connection outlives its first reply, so the close seen next comes from the idle limit. The
  // empty `rest` shows that no error reply is sent for it.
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
    // Waiting for each reply leaves the connection idle before the next is opened, which settles
    // the order in which they began to wait.
    ASSERT_FALSE(client.reply(open.back()).closed);
  }
  // The second has since been used again, so the first has waited longest.
  client.send(open[1], "GET / HTTP/1.1\r\nHost: h\r\n\r\n");
  ASSERT_FALSE(client.reply(open[1]).closed);

  tcp::socket fresh = client.connect(server.at());
  client.send(fresh, "GET / HTTP/1.1\r\nHost: h\r\n\r\n");
  EXPECT_NE(std::string::npos, client.reply(fresh).bytes.find("\r\n\r\nok"));
  EXPECT_TRUE(client.untilClosed(open[0]).closed);
  // Both still answer, so making room cost one connection and no more.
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
    // "X-Long: " takes 8 characters, so the line is exactly `lineLength` long without its line
    // end. That lets the first two cases sit on either side of the limit, one byte apart.
    return "GET / HTTP/1.1\r\nHost: h\r\nX-Long: " + std::string(lineLength - 8, 'a') + "\r\n\r\n";
  };
  std::string manyLines = "GET / HTTP/1.1\r\n";
  // Each line is 60,008 bytes, under the limit for a single line, and the twenty together pass
  // 1,200,000 bytes, over the 1,048,576 of 1 MiB. No blank line follows, so the refusal cannot
  // wait for the headers to end.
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

TEST(Server, ABodyMustKeepUpWithADeadlineThatGrowsWithWhatItBrought) {
  struct Case {
    const char* name;
    int length;
    std::chrono::milliseconds every;
    Request::BodyState ends;
  };
  // 1 s of grace, then 10 bytes a second; no byte is ever late enough for the stall limit.
  const Case kCases[] = {
      {"twice the rate", 40, 50ms, Request::BodyState::kComplete},
      {"a byte now and then", 100, 300ms, Request::BodyState::kBroken},
  };
  ConnectionLimits limits;
  limits.bodyStall = 5s;
  limits.bodyGrace = 1s;
  limits.bodyRate = 10;
  for (const Case& c : kCases) {
    std::atomic<int> ended = kNotEnded;
    TestServer server(takesBodies(&ended), limits);
    Client client;
    tcp::socket s = client.connect(server.at());
    client.send(s, "POST /save HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(c.length) + "\r\n\r\n");
    auto began = std::chrono::steady_clock::now();
    // The server may close midway, so a failed send ends the loop instead of throwing. Sent in
    // full, the slow case would take 30 s.
    for (int i = 0; i < c.length && client.trySend(s, "x"); ++i) std::this_thread::sleep_for(c.every);
    EXPECT_EQ(static_cast<int>(c.ends), whenEnded(ended)) << c.name;
    if (c.ends == Request::BodyState::kBroken) {
      EXPECT_LT(std::chrono::steady_clock::now() - began, 5s) << c.name << ": cut off long after its deadline";
    }
  }
}

// Wraps the document route's saves so that the test sees each one ask for its turn and end.
class WatchedSave : public BodySink {
 public:
  WatchedSave(std::shared_ptr<BodySink> inner, std::atomic<int>* started, std::atomic<int>* ended)
      : inner_(std::move(inner)), started_(started), ended_(ended) {}
  void start(std::function<void()> ready) override {
    inner_->start(std::move(ready));
    // Counted after the inner start has returned, so a test that sees the number knows that this
    // save has already asked for its turn.
    ++*started_;
  }
  bool withdraw(Response* instead) override {
    bool withdrawn = inner_->withdraw(instead);
    // A refused withdrawal is not counted, because that save goes on to finish and is counted
    // there; either way it adds one.
    if (withdrawn) ++*ended_;
    return withdrawn;
  }
  void write(std::string_view piece) override { inner_->write(piece); }
  Response finish(Request::BodyState state) override {
    Response r = inner_->finish(state);
    // Comes after the inner finish, so once the count is seen, whatever that did to the files is
    // done.
    ++*ended_;
    return r;
  }

 private:
  std::shared_ptr<BodySink> inner_;
  std::atomic<int>* started_;
  std::atomic<int>* ended_;
};

TEST(Server, ASaveWaitsForItsTurnABoundedTimeAndOneWhoseClientLeftIsNotStored) {
  FakePlatform os;
  os.setEnv("HOME", "/home/u");
  const fs::path state = "/home/u/.local/share/Trevano/PoultryFarm/data/state.json";
  std::atomic<int> started = 0, ended = 0;
  Handler documents = jsonFileHandler(os, "state.json");
  ConnectionLimits limits;
  limits.takeBody = 1s;
  TestServer server(
      [&](const Request& req) {
        Response r = documents(req);
        // Replies without a sink pass through unchanged. The document's own sink is kept inside
        // the wrapper, which forwards every call to it.
        if (r.bodySink) r.bodySink = std::make_shared<WatchedSave>(std::move(r.bodySink), &started, &ended);
        return r;
      },
      limits);
  Client client;
  auto post = [](std::string_view body, std::size_t length) {
    return "POST /api/state HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n" +
           std::string(body);
  };

  // The first save holds the document's turn while its body is slow to come.
  tcp::socket holder = client.connect(server.at());
  client.send(holder, post(R"(["held",)", 12));
  // The temporary file shows that the first save has its turn. Sending the others earlier would
  // leave open which of them gets it.
  ASSERT_TRUE(waitUntil([&] { return os.exists(temporaryFor(state)); }));

  // One behind it is refused once it has waited its while, and nothing of it is written.
  tcp::socket refused = client.connect(server.at());
  client.send(refused, post(R"(["refused"])", 11));
  Client::Received busy = client.untilClosed(refused);
  EXPECT_TRUE(busy.bytes.starts_with("HTTP/1.1 503 Service Unavailable\r\n")) << busy.bytes;
  EXPECT_NE(std::string::npos, busy.bytes.find("\r\n\r\n{\"error\":\"busy\"}\n")) << busy.bytes;

  // One whose client leaves while it waits is never stored, though its whole body had come.
  tcp::socket gone = client.connect(server.at());
  client.send(gone, post(R"(["gone"])", 8));
  // The third start is this save's, after the holder's and the refused one's. Closing sooner could
  // drop the connection before its request was read.
  ASSERT_TRUE(waitUntil([&] { return started == 3; }));
  gone.close();
  // These are the last 4 of the 12 promised bytes, sent after the other client has left, so the
  // turn comes free with the departed save behind it.
  client.send(holder, R"("x"])");
  Client::Received held = client.reply(holder);
  EXPECT_TRUE(held.bytes.starts_with("HTTP/1.1 200 OK\r\n")) << held.bytes;
  // Waits until all three saves have ended before the file is read, so that a late store by the
  // departed one would show.
  ASSERT_TRUE(waitUntil([&] { return ended == 3; }));
  EXPECT_EQ(R"(["held","x"])", os.file(state));
  EXPECT_FALSE(os.exists(temporaryFor(state)));
}

TEST(Server, AFloodOfBusyConnectionsNeverClosesABodyThatIsMoving) {
  std::atomic<int> ended = kNotEnded, heads = 0;
  ConnectionLimits limits;
  limits.connections = 4;
  limits.stalled = 300ms;
  Handler counted = takesBodies(&ended);
  TestServer server(
      [&](const Request& req) {
        ++heads;  // the connection is busy from here on
        return counted(req);
      },
      limits);
  Client client;
  // Promises ten bytes and brings one, so the connection is busy but stops moving; after 300 ms it
  // counts as stalled and may be closed to make room.
  const std::string busyWithOneByte = "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 10\r\n\r\n1";
  tcp::socket save = client.connect(server.at());
  client.send(save, "POST /save HTTP/1.1\r\nHost: h\r\nContent-Length: 30\r\n\r\n");
  // The save must be known as busy before the flood begins, or it could be taken for an idle
  // connection.
  ASSERT_TRUE(waitUntil([&] { return heads == 1; }));
  std::vector<tcp::socket> flood;
  for (int i = 0; i < 30; ++i) {
    // One byte in each round, about 50 ms apart, keeps the save well inside the 300 ms limit
    // through all 30 rounds. The newcomers use trySend because the server may turn them away.
    client.send(save, "s");
    flood.push_back(client.connect(server.at()));
    client.trySend(flood.back(), busyWithOneByte);
    std::this_thread::sleep_for(50ms);
  }
  Client::Received reply = client.reply(save);
  EXPECT_FALSE(reply.closed);
  EXPECT_NE(std::string::npos, reply.bytes.find("\r\n\r\n" + std::string(30, 's'))) << reply.bytes;

  // When every connection is moving, the newcomer is the one refused.
  heads = 0;
  limits.stalled = 5s;
  TestServer full(
      [&](const Request& req) {
        ++heads;
        return counted(req);
      },
      limits);
  std::vector<tcp::socket> moving;
  for (int i = 0; i < 4; ++i) {
    int before = heads;
    moving.push_back(client.connect(full.at()));
    client.send(moving.back(), "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 1000\r\n\r\n");
    // Waiting for the handler puts each connection in its place before the next arrives, so all
    // four are taken when `late` connects. The 5 s limit keeps them from counting as stalled
    // meanwhile.
    ASSERT_TRUE(waitUntil([&] { return heads == before + 1; }));
  }
  tcp::socket late = client.connect(full.at());
  EXPECT_TRUE(client.untilClosed(late).closed);
  for (tcp::socket& m : moving) EXPECT_TRUE(client.trySend(m, "m"));
}

TEST(Server, AReplyTheClientDoesNotTakeIsAbandoned) {
  // 64 MiB is far more than the socket buffers usually take, so the server's write cannot complete
  // while the client reads nothing. The pause of 1.5 s is five times the write limit.
  const std::size_t size = 64 * 1024 * 1024;
  ConnectionLimits limits;
  limits.write = 300ms;
  TestServer server(
      [size](const Request&) {
        Response r;
        r.setBody(std::string(size, 'r'));
        return r;
      },
      limits);
  Client client;
  tcp::socket s = client.connect(server.at());
  client.send(s, "GET / HTTP/1.1\r\nHost: h\r\n\r\n");
  std::this_thread::sleep_for(1500ms);  // a client that takes nothing for a while
  Client::Received got = client.untilClosed(s);
  EXPECT_TRUE(got.closed);
  // What was already buffered still arrives; fewer bytes than the body alone shows that the reply
  // was cut short.
  EXPECT_LT(got.bytes.size(), size);
}

TEST(Server, ChunkSizeLinesAndTrailersAreCappedLikeHeaderLines) {
  struct Case {
    const char* name;
    std::string body;
    Request::BodyState ends;
  };
  // Used twice in a row it passes the limit by itself, and no line end follows, so the server has
  // to refuse while the line is still arriving.
  const std::string longText(kMaxChunkLine, 'e');
  const Case kCases[] = {
      {"a short extension and trailer", "2;name=value\r\nok\r\n0\r\nX-Sum: 1\r\n\r\n", Request::BodyState::kComplete},
      {"an endless extension", "2;" + longText + longText, Request::BodyState::kTooLarge},
      {"a long chunk size", std::string(kMaxChunkLine * 2, '0'), Request::BodyState::kTooLarge},
      {"an endless trailer", "2\r\nok\r\n0\r\nX-T: " + longText + longText, Request::BodyState::kTooLarge},
      {"many trailers",
       "0\r\n" +
           [] {
             std::string t;
             // Each trailer is a short line of 8 bytes, but 4000 of them come to 32,000 bytes, and
             // no blank line ends them.
             for (int i = 0; i < 4000; ++i) t += "X-T: 1\r\n";
             return t;
           }(),
       Request::BodyState::kTooLarge},
  };
  for (const Case& c : kCases) {
    std::atomic<int> ended = kNotEnded;
    TestServer server(takesBodies(&ended), {});
    Client client;
    tcp::socket s = client.connect(server.at());
    client.send(s, "POST /save HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n" + c.body);
    EXPECT_EQ(static_cast<int>(c.ends), whenEnded(ended)) << c.name;
  }
}

}  // namespace
}  // namespace kavrel
