/*
 * Waits with one poll() call; a hang-up or error also gives true.
 */
#include "platform/system/wait_readable.h"

#include <poll.h>

namespace quillbrook {

bool WaitReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, timeoutMs) > 0;
}

}  // namespace quillbrook
