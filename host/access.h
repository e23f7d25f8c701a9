#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "http_message.h"
#include "platform/platform.h"
#include "status.h"

namespace kavrel {

// Who may read and write the farm: only the user who runs the host. That user's programs hold a random
// key kept in the data folder, readable by that user alone; the app window holds a cookie derived from
// it, which it gets by redeeming a one-time code the host hands to the browser it opens.

// The key's file in the data folder: 64 hexadecimal digits, mode 0600.
inline constexpr std::string_view kAccessKeyFile = "access.key";
// The header a program of the same user sends the key in, as the file holds it.
inline constexpr std::string_view kAccessKeyHeader = "X-Kavrel-Key";
// The window's cookie.
inline constexpr std::string_view kAccessCookie = "kavrel_access";
// The key's length in bytes (twice that in hexadecimal digits).
inline constexpr std::size_t kAccessKeyBytes = 32;
// How long a one-time code stays good.
inline constexpr std::chrono::seconds kCodeLifetime{120};

// Reads the key from the data folder as its hexadecimal text. Status::notFound when there is none;
// Status::invalid when the file does not hold exactly 64 hexadecimal digits.
Status readAccessKey(Platform& os, std::string* keyHex);

// The serving host's key: the one in the data folder, or, when it is missing or damaged, a new one from
// the operating system's random source, written through a temporary file with mode 0600.
Status loadOrCreateAccessKey(Platform& os, std::string* keyHex);

// `count` random bytes from the operating system as hexadecimal text.
Status randomHex(Platform& os, std::size_t count, std::string* out);

// What the holder of the key answers to the challenge `nonceHex` (hexadecimal text of HMAC-SHA256).
// Kept apart from the cookie's value, so no challenge ever draws the cookie out of the host.
std::string challengeAnswer(std::string_view keyHex, std::string_view nonceHex);

// The window's cookie value: the same for as long as the key stays, so a window left open over a host
// restart keeps its access.
std::string windowCookieValue(std::string_view keyHex);

// The one-time code's address: what a browser is opened on to become the farm's window.
std::string windowAddress(std::string_view code);

// The host's side: the key, and the one-time codes it has handed out. Safe to share between threads.
class AccessGate {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  AccessGate(Platform& os, std::string keyHex, Clock now = std::chrono::steady_clock::now);

  // True when the request carries the key in its header.
  bool fromOwner(const Request& req) const;
  // True when the request carries the key or the window's cookie.
  bool fromOwnerOrWindow(const Request& req) const;

  // A fresh code, good for one use within kCodeLifetime; empty when the random source failed.
  std::string newCode();
  // True once for a code handed out by newCode() that has not expired.
  bool redeem(std::string_view code);

  const std::string& keyHex() const { return keyHex_; }

 private:
  Platform& os_;
  std::string keyHex_;
  std::string cookie_;
  Clock now_;
  std::mutex mu_;
  std::map<std::string, std::chrono::steady_clock::time_point, std::less<>> codes_;  // code → when it expires
};

// `inner` for requests that carry the key in the header only: anything else gets 403 and `inner` never runs.
Handler ownerOnly(const AccessGate& gate, Handler inner);

// `inner` for requests with the key or the window's cookie: anything else gets 403 and `inner` never runs.
Handler ownerOrWindow(const AccessGate& gate, Handler inner);

// `inner`, with a POST whose Content-Type is not application/json (parameters allowed) refused with
// 415 before anything is read.
Handler jsonPostsOnly(Handler inner);

// GET /api/hello?nonce=<64 hexadecimal digits>: the challenge answer, so a second start can tell this
// host from another program on the port without sending the key.
Handler helloHandler(const AccessGate& gate);

// POST /api/window (owner only): a fresh one-time code as {"code":"..."}, for a second start to open a
// window with.
Handler windowCodeHandler(AccessGate& gate);

// /open?code=...: a good code sets the window's cookie; every code, good or not, is sent on to the page.
Handler openWindowHandler(AccessGate& gate);

}  // namespace kavrel
