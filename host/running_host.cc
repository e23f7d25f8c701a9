/*
 * Makes blocking one-shot HTTP requests to the local port, and builds on them the proof that its
 * holder has the user's key. Both public calls go through askLocalPort, which opens a new
 * connection each time. The order matters: the proof sends only a nonce, the later request sends
 * the key itself.
 */
#include "running_host.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include "access.h"
#include "sha256.h"

namespace kavrel {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr std::size_t kMaxReply = 64 * 1024;

}  // namespace

Status askLocalPort(std::string_view method, std::string_view target,
                    const std::vector<std::pair<std::string, std::string>>& headers, std::string_view body,
                    std::chrono::milliseconds limit, HostReply* out, unsigned short port) {
  http::request<http::string_body> req;
  req.method_string(beast::string_view(method.data(), method.size()));
  req.target(beast::string_view(target.data(), target.size()));
  req.version(11);
  req.set(http::field::host, hostWithPort(kListenHost));
  req.set(http::field::connection, "close");
  for (const auto& [name, value] : headers) req.set(name, value);
  req.body() = std::string(body);
  // Derives Content-Length from the body, so the body has to be set first. An empty POST still
  // announces a length of 0.
  req.prepare_payload();

  asio::io_context io;
  beast::tcp_stream stream(io);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(kMaxReply);
  parser.header_limit(kMaxReply);
  // Starts as an error, so that only a finished read can turn it into success.
  beast::error_code result = asio::error::would_block;
  asio::ip::tcp::endpoint at(asio::ip::make_address_v4(std::string(kListenHost)), port);

  stream.expires_after(limit);  // one deadline for the connection, the request and the reply together
  // Connect, write and read are chained: each step starts the next only on success, and the first
  // failure ends the chain with its error in `result`.
  stream.async_connect(at, [&](beast::error_code ec) {
    if (ec) {
      result = ec;
      return;
    }
    http::async_write(stream, req, [&](beast::error_code wec, std::size_t) {
      if (wec) {
        result = wec;
        return;
      }
      http::async_read(stream, buffer, parser, [&](beast::error_code rec, std::size_t) { result = rec; });
    });
  });
  // Blocks until the chain has ended or the deadline has cut it off. The callbacks hold references
  // to the locals above, which is why nothing may return before this.
  io.run();
  beast::error_code ignored;
  stream.socket().close(ignored);
  // Only transport and parsing failures end here, with `out` untouched. A reply of 403 or 500
  // still gives ok, so callers must look at `out->status`.
  if (result) return Status::ioError("the holder of the port: " + result.message());
  out->status = static_cast<int>(parser.get().result_int());
  out->body = std::move(parser.get().body());
  if (auto named = parser.get().find("X-Kavrel-Version"); named != parser.get().end())
    out->version = std::string(named->value());
  return Status::ok();
}

bool holderIsOurs(Platform& os, std::string_view keyHex, std::chrono::milliseconds limit, unsigned short port) {
  std::string nonce;
  if (!randomHex(os, kAccessKeyBytes, &nonce).isOk()) return false;
  HostReply reply;
  if (!askLocalPort("GET", "/api/hello?nonce=" + nonce, {}, "", limit, &reply, port).isOk()) return false;
  return reply.status == 200 && sameSecret(reply.body, challengeAnswer(keyHex, nonce));
}

// The limit covers this request alone: after a holderIsOurs() with the same 3000 ms, the two
// together may take about 6000 ms.
Status callRunningHost(std::string_view keyHex, std::string_view method, std::string_view target, std::string_view body,
                       HostReply* out, std::chrono::milliseconds limit, unsigned short port) {
  std::vector<std::pair<std::string, std::string>> headers = {{std::string(kAccessKeyHeader), std::string(keyHex)}};
  if (!body.empty()) headers.emplace_back("Content-Type", "application/json");
  return askLocalPort(method, target, headers, body, limit, out, port);
}

}  // namespace kavrel
