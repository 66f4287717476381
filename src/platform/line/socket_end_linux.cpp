/*
 * Sends gathered pieces and hangs up on a socket.
 */
#include "platform/line/socket_end_linux.h"

#include <sys/socket.h>

namespace quillbrook {

ssize_t LinuxSocketEnd::Write(const iovec* pieces, int count) {
  msghdr message{};
  message.msg_iov = const_cast<iovec*>(pieces);
  message.msg_iovlen = static_cast<size_t>(count);
  // With MSG_NOSIGNAL a closed connection gives EPIPE here, not a SIGPIPE.
  return sendmsg(OutFd(), &message, MSG_NOSIGNAL);
}

bool LinuxSocketEnd::HangUp() {
  shutdown(OutFd(), SHUT_RDWR);
  return true;
}

}  // namespace quillbrook
