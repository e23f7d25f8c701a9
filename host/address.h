#pragma once

#include <string>
#include <string_view>

namespace kavrel {

// The one address the host serves on: IPv4 loopback only, a fixed port.
inline constexpr std::string_view kListenHost = "127.0.0.1";
inline constexpr unsigned short kPort = 17852;

// `name` with the port, as a Host header names the host: "127.0.0.1:17852".
inline std::string hostWithPort(std::string_view name) { return std::string(name) + ":" + std::to_string(kPort); }

// The origin of the host's own pages when they are reached by `name`: "http://127.0.0.1:17852".
inline std::string originOf(std::string_view name) { return "http://" + hostWithPort(name); }

// The address of the client that the window shows: "http://127.0.0.1:17852/".
inline std::string appAddress() { return originOf(kListenHost) + "/"; }

}  // namespace kavrel
