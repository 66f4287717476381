#include "platform/line/line_identity.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace quillbrook {

namespace {

// Device numbers that name no terminal of their own but stand for another:
// major 5 holds /dev/tty (the controlling terminal), /dev/console and
// /dev/ptmx (a new pty each time); 4,0 is /dev/tty0, the console in front.
bool StandsForAnother(dev_t device) {
  return major(device) == 5 || (major(device) == 4 && minor(device) == 0);
}

// The terminal a descriptor reaches, as the kernel numbers it: for /dev/tty
// the controlling terminal, for /dev/console the console's device. The
// kernel gives it in its own 32-bit encoding.
std::optional<dev_t> RealTerminal(int fd) {
  unsigned int number = 0;
  if (ioctl(fd, TIOCGDEV, &number) != 0) return std::nullopt;
  const unsigned int major = (number & 0xFFF00) >> 8;
  const unsigned int minor = (number & 0xFF) | ((number >> 12) & 0xFFF00);
  return makedev(major, minor);
}

}  // namespace

std::optional<LineIdentity> IdentifyDescriptor(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return std::nullopt;
  if (S_ISCHR(info.st_mode) && isatty(fd)) {
    if (std::optional<dev_t> real = RealTerminal(fd)) return LineIdentity{true, *real, 0};
    if (StandsForAnother(info.st_rdev)) return std::nullopt;
    return LineIdentity{true, info.st_rdev, 0};
  }
  // Another device (/dev/null) by its number; inode 0 is no file's.
  if (S_ISCHR(info.st_mode)) return LineIdentity{false, info.st_rdev, 0};
  return LineIdentity{false, info.st_dev, info.st_ino};
}

PathIdentity IdentifyPath(const std::string& path) {
  using Kind = PathIdentity::Kind;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {Kind::kNothing, {}};
  // No line opens on a socket or a pipe by its path, but a name of the
  // door's own (/dev/fd/0 of a socket) still names the caller's line.
  if (!S_ISCHR(info.st_mode)) return {Kind::kKnown, {false, info.st_dev, info.st_ino}};
  if (!StandsForAnother(info.st_rdev)) return {Kind::kKnown, {true, info.st_rdev, 0}};
  int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {Kind::kUnknown, {}};
  std::optional<LineIdentity> opened = IdentifyDescriptor(fd);
  close(fd);
  if (!opened || !opened->terminal) return {Kind::kUnknown, {}};
  return {Kind::kKnown, *opened};
}

}  // namespace quillbrook
