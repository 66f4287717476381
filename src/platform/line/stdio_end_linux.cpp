/*
 * Points both descriptors at /dev/null; if that cannot be opened, they stay as they were.
 */
#include "platform/line/stdio_end_linux.h"

#include <fcntl.h>
#include <unistd.h>

namespace quillbrook {

void ReleaseStandardIo(int inFd, int outFd) {
  int nowhere = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (nowhere < 0) return;
  dup2(nowhere, inFd);
  dup2(nowhere, outFd);
  close(nowhere);
}

}  // namespace quillbrook
