/*
 * Descriptors and paths are matched by what the kernel reports about the file behind them, so a
 * duplicated descriptor or a second open of one terminal still matches. The line questions choose
 * a comparison by the kind of line, and the choice of a caller descriptor builds on both of them.
 * Nothing here opens the line or keeps state between calls.
 */
#include "platform/line/standard_io.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrook {

bool SameFileOrDevice(int a, int b) {
  struct stat first {}, second {};
  // A closed descriptor matches nothing, not even itself.
  if (fstat(a, &first) != 0 || fstat(b, &second) != 0) return false;
  // Two device nodes for one terminal can differ in inode, so the device number decides.
  if (S_ISCHR(first.st_mode) && S_ISCHR(second.st_mode)) return first.st_rdev == second.st_rdev;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool ReachesStandardIo(int fd) {
  return SameFileOrDevice(fd, STDIN_FILENO) || SameFileOrDevice(fd, STDOUT_FILENO);
}

namespace {

// stat follows symbolic links and leaves the device unopened.
bool PathReaches(const std::string& path, int fd) {
  struct stat named {}, opened {};
  if (stat(path.c_str(), &named) != 0 || fstat(fd, &opened) != 0) return false;
  if (S_ISCHR(named.st_mode) && S_ISCHR(opened.st_mode)) return named.st_rdev == opened.st_rdev;
  return named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

}  // namespace

bool NamesStandardIo(const LineName& line) {
  switch (line.kind) {
    case LineKind::kStdio: return true;
    case LineKind::kDescriptor:
    case LineKind::kTelnet: return ReachesStandardIo(line.fd);
    case LineKind::kDevice:
      return PathReaches(line.path, STDIN_FILENO) || PathReaches(line.path, STDOUT_FILENO);
  }
  return false;
}

bool LineReaches(const LineName& line, int fd) {
  switch (line.kind) {
    case LineKind::kStdio: return SameFileOrDevice(fd, STDIN_FILENO) || SameFileOrDevice(fd, STDOUT_FILENO);
    case LineKind::kDescriptor:
    case LineKind::kTelnet: return SameFileOrDevice(fd, line.fd);
    case LineKind::kDevice: return PathReaches(line.path, fd);
  }
  return false;
}

int CallerDescriptorOnStandardIo(const LineName& line) {
  if (!NamesStandardIo(line)) return -1;
  // With the line on descriptor 0 and standard output redirected to a file, this test fails and 0
  // is returned below.
  if (LineReaches(line, STDOUT_FILENO)) return STDOUT_FILENO;
  if (line.kind == LineKind::kDescriptor || line.kind == LineKind::kTelnet) return line.fd;
  return -1;
}

void WriteWithoutWaiting(int fd, const std::string& text) {
  pollfd ready{fd, POLLOUT, 0};
  // poll can return 1 for a hang-up or error alone, hence the check of POLLOUT.
  if (poll(&ready, 1, 0) != 1 || !(ready.revents & POLLOUT)) return;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode)) {
    (void)!send(fd, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  } else {
    (void)!write(fd, text.data(), text.size());
  }
}

}  // namespace quillbrook
