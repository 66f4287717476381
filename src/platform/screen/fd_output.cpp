/*
 * Writes in a loop, taking from the front of the view what each write accepted, until nothing is
 * left or the descriptor fails.
 */
#include "platform/screen/fd_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace quillbrook {

bool WriteAllToFd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd, POLLOUT, 0};
      // After at most 100 ms the write is tried again, whatever poll returned.
      poll(&ready, 1, 100);
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace quillbrook
