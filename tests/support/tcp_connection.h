#pragma once
// A TCP connection on loopback, as a BBS hands a telnet caller to the door:
// the BBS's end and the caller's.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quillbrook::testing {

struct TcpConnection {
  TcpConnection() {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    listen(listener, 1);
    caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      bbs = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    close(listener);
  }
  ~TcpConnection() {
    if (caller >= 0) close(caller);
    if (bbs >= 0) close(bbs);
  }
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;
  bool Connected() const { return bbs >= 0; }
  // Hands an end over to whoever closes it from now on.
  int TakeCaller() {
    int fd = caller;
    caller = -1;
    return fd;
  }

  int caller = -1;
  int bbs = -1;
};

}  // namespace quillbrook::testing
