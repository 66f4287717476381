#pragma once
// Where the web view listens: "[ADDRESS:]PORT" read, and the listening
// socket made there.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillbrook {

struct WebAddress {
  std::string host = "127.0.0.1";  // an IPv4 or IPv6 address as written
  bool ipv6 = false;
  uint16_t port = 0;               // 0: a free port is picked
  bool loopback = true;            // reachable from this machine alone
};

// "PORT", "ADDRESS:PORT" or "[IPV6]:PORT"; ADDRESS is an IP address or
// "localhost", and defaults to 127.0.0.1. Nothing, with why, for anything else.
std::optional<WebAddress> ParseWebAddress(std::string_view text, std::string& why);

// The host and port as a browser's address has them: "127.0.0.1:8080",
// "[::1]:8080".
std::string HostAndPort(const WebAddress& address);

struct WebListener {
  int fd = -1;
  uint16_t port = 0;  // the one bound, also when 0 was asked for
  std::string why;    // when fd is -1: one line for the sysop
};
// A non-blocking listening TCP socket on the address.
WebListener ListenOnWebAddress(const WebAddress& address);

}  // namespace quillbrook
