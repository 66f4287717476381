/*
 * Reads the address to listen on and makes the listening socket there. ParseWebAddress checks the
 * port and the host's form and notes whether it is loopback; ListenOnWebAddress takes that result
 * as valid and fills a socket address from it. Failures come back as a one-line why, with nothing
 * left open.
 */
#include "web/web_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillbrook {

namespace {

constexpr int kBacklog = 64;

std::optional<uint16_t> PortNumber(std::string_view text) {
  // Five digits make at most 99999, so value cannot overflow before the range test.
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 65535) return std::nullopt;
  return static_cast<uint16_t>(value);
}

bool IsLoopback(const in_addr& address) { return (ntohl(address.s_addr) >> 24) == 127; }

bool IsLoopback(const in6_addr& address) {
  if (IN6_IS_ADDR_LOOPBACK(&address)) return true;
  if (!IN6_IS_ADDR_V4MAPPED(&address)) return false;
  return address.s6_addr[12] == 127;
}

}  // namespace

std::optional<WebAddress> ParseWebAddress(std::string_view text, std::string& why) {
  WebAddress address;
  std::string_view portText = text;
  // The last colon, since an IPv6 address has its own: "[::1]:8080" splits into "[::1]" and
  // "8080". Without a colon the whole text is the port and the default host stays.
  const size_t colon = text.rfind(':');
  if (colon != std::string_view::npos) {
    std::string_view host = text.substr(0, colon);
    portText = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
      host = host.substr(1, host.size() - 2);
      address.ipv6 = true;
    } else if (host.find(':') != std::string_view::npos) {
      why = "an IPv6 address goes in brackets: [" + std::string(host) + "]:PORT";
      return std::nullopt;
    }
    // Only the unbracketed name is replaced; "[localhost]" goes on to fail as an IPv6 address.
    address.host = host == "localhost" && !address.ipv6 ? "127.0.0.1" : std::string(host);
  }
  const std::optional<uint16_t> port = PortNumber(portText);
  if (!port) {
    why = "the port is a number from 0 to 65535, not \"" + std::string(portText) + "\"";
    return std::nullopt;
  }
  address.port = *port;
  if (address.ipv6) {
    in6_addr bytes{};
    if (inet_pton(AF_INET6, address.host.c_str(), &bytes) != 1) {
      why = "\"" + address.host + "\" is no IPv6 address";
      return std::nullopt;
    }
    address.loopback = IsLoopback(bytes);
  } else {
    in_addr bytes{};
    if (inet_pton(AF_INET, address.host.c_str(), &bytes) != 1) {
      why = "\"" + address.host + "\" is no IP address (a name other than localhost is not looked up)";
      return std::nullopt;
    }
    address.loopback = IsLoopback(bytes);
  }
  return address;
}

std::string HostAndPort(const WebAddress& address) {
  const std::string host = address.ipv6 ? "[" + address.host + "]" : address.host;
  return host + ":" + std::to_string(address.port);
}

WebListener ListenOnWebAddress(const WebAddress& address) {
  WebListener listener;
  sockaddr_storage storage{};
  socklen_t size = 0;
  if (address.ipv6) {
    auto* six = reinterpret_cast<sockaddr_in6*>(&storage);
    six->sin6_family = AF_INET6;
    six->sin6_port = htons(address.port);
    // The result is not tested: the host must have passed ParseWebAddress or be the default.
    inet_pton(AF_INET6, address.host.c_str(), &six->sin6_addr);
    size = sizeof *six;
  } else {
    auto* four = reinterpret_cast<sockaddr_in*>(&storage);
    four->sin_family = AF_INET;
    four->sin_port = htons(address.port);
    inet_pton(AF_INET, address.host.c_str(), &four->sin_addr);
    size = sizeof *four;
  }
  const auto fail = [&](const std::string& what) {
    // The text of errno is taken before close, which could change it.
    listener.why = what + " " + HostAndPort(address) + ": " + std::strerror(errno);
    if (listener.fd >= 0) close(listener.fd);
    listener.fd = -1;
    return listener;
  };
  listener.fd = socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener.fd < 0) return fail("cannot make a socket for");
  const int on = 1;
  // A monitor started again at once finds its port free, not held by the
  // last one's closing connections.
  setsockopt(listener.fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // An IPv6 socket takes IPv6 alone, so "[::]:8080" does not also accept IPv4 callers, whatever
  // the system's default.
  if (address.ipv6) setsockopt(listener.fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
  if (bind(listener.fd, reinterpret_cast<const sockaddr*>(&storage), size) != 0) return fail("cannot listen on");
  if (listen(listener.fd, kBacklog) != 0) return fail("cannot listen on");
  socklen_t bound = sizeof storage;
  // Asked for port 0, the system has picked one at bind; this reads back which.
  getsockname(listener.fd, reinterpret_cast<sockaddr*>(&storage), &bound);
  listener.port = ntohs(address.ipv6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                                     : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
  return listener;
}

}  // namespace quillbrook
