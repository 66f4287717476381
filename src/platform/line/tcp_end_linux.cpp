#include "platform/line/tcp_end_linux.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace quillbrook {

bool Corkable(int fd) {
  int corked = 0;
  socklen_t size = sizeof corked;
  return getsockopt(fd, IPPROTO_TCP, TCP_CORK, &corked, &size) == 0 && corked == 0;
}

ssize_t LinuxTcpEnd::Write(const iovec* pieces, int count) {
  ssize_t sent = LinuxSocketEnd::Write(pieces, count);
  if (sent > 0) corkedBytes_ = true;
  return sent;
}

void LinuxTcpEnd::Push() {
  if (!corkedBytes_ || !Taken()) return;
  SetCork(false);
  SetCork(true);
}

void LinuxTcpEnd::Took() {
  SetNoDelay(true);
  SetCork(true);
}

void LinuxTcpEnd::GivingBack() {
  SetCork(false);
  SetNoDelay(false);
}

// Taking the cork off sends what it held at once.
void LinuxTcpEnd::SetCork(bool on) {
  int value = on ? 1 : 0;
  setsockopt(OutFd(), IPPROTO_TCP, TCP_CORK, &value, sizeof value);
  if (!on) corkedBytes_ = false;
}

// Under Nagle's rule a push would still hold the last partial segment until
// the caller acknowledged the ones before it, which a caller may delay by
// up to 200 ms; so the door holds TCP_NODELAY with the cork (the cork alone
// keeps prints together).
void LinuxTcpEnd::SetNoDelay(bool taking) {
  if (taking) {
    socklen_t size = sizeof foundNoDelay_;
    if (getsockopt(OutFd(), IPPROTO_TCP, TCP_NODELAY, &foundNoDelay_, &size) != 0) return;
  }
  int value = taking ? 1 : foundNoDelay_;
  setsockopt(OutFd(), IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
}

}  // namespace quillbrook
