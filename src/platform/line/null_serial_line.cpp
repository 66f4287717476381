/*
 * Polls the extra descriptor alone, or just sleeps out the timeout when it is negative.
 */
#include "platform/line/null_serial_line.h"

#include <poll.h>

namespace quillbrook {

bool NullSerialLine::WaitForLine(int timeoutMs, int extraFd) {
  pollfd keyboard{extraFd, POLLIN, 0};
  return poll(&keyboard, extraFd >= 0 ? 1 : 0, timeoutMs) > 0;
}

}  // namespace quillbrook
