#include "platform/line/line_open.h"

#include <fcntl.h>
#include <unistd.h>

namespace quillbrook {

namespace {

std::optional<LineDescriptors> OpenDevice(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  if (!isatty(fd)) {
    close(fd);
    return std::nullopt;
  }
  LineDescriptors fds;
  fds.inFd = fds.outFd = fd;
  fds.opened = true;
  return fds;
}

}  // namespace

std::optional<LineDescriptors> OpenLineDescriptors(const LineName& name) {
  LineDescriptors fds;
  switch (name.kind) {
    case LineKind::kDevice:
      return OpenDevice(name.path);
    case LineKind::kStdio:
      fds.inFd = STDIN_FILENO;
      fds.outFd = STDOUT_FILENO;
      fds.standardIo = true;
      return fds;
    case LineKind::kTelnet:
      fds.telnet = true;
      [[fallthrough]];
    case LineKind::kDescriptor:
      fds.inFd = fds.outFd = name.fd;
      return fds;
  }
  return std::nullopt;
}

}  // namespace quillbrook
