#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "address.h"
#include "platform/platform.h"
#include "status.h"

namespace kavrel {

// Talking to the host that already holds the port, from a second start of the program.

// How long a second start waits for the holder of the port, all of one request included.
inline constexpr std::chrono::milliseconds kRunningHostLimit{3000};

// One reply from the holder of the port.
struct HostReply {
  int status = 0;
  std::string body;
  std::string version;  // the X-Kavrel-Version the reply names, empty when none
};

// One HTTP request to 127.0.0.1:`port`, on a connection of its own, that must be answered within `limit`.
// Fails when nothing accepts, when the reply does not come in time, or when what comes is not an HTTP
// reply (replies larger than 64 KiB included). `headers` are added to Host, Content-Length and Connection.
Status askLocalPort(std::string_view method, std::string_view target,
                    const std::vector<std::pair<std::string, std::string>>& headers, std::string_view body,
                    std::chrono::milliseconds limit, HostReply* out, unsigned short port = kPort);

// True when the program holding the port is this user's own host: it answers a fresh random challenge
// with the answer only the holder of `keyHex` can give. The key itself is never sent.
bool holderIsOurs(Platform& os, std::string_view keyHex, std::chrono::milliseconds limit = kRunningHostLimit,
                  unsigned short port = kPort);

// One request to this user's running host with the key in its header. Call it only once holderIsOurs()
// has said yes: the key must never reach another program.
Status callRunningHost(std::string_view keyHex, std::string_view method, std::string_view target, std::string_view body,
                       HostReply* out, std::chrono::milliseconds limit = kRunningHostLimit,
                       unsigned short port = kPort);

}  // namespace kavrel
