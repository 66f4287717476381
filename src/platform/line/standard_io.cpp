#include "platform/line/standard_io.h"

#include <sys/stat.h>
#include <unistd.h>

namespace quillbrook {

bool SameFileOrDevice(int a, int b) {
  struct stat first {}, second {};
  if (fstat(a, &first) != 0 || fstat(b, &second) != 0) return false;
  if (S_ISCHR(first.st_mode) && S_ISCHR(second.st_mode)) return first.st_rdev == second.st_rdev;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool ReachesStandardIo(int fd) {
  return SameFileOrDevice(fd, STDIN_FILENO) || SameFileOrDevice(fd, STDOUT_FILENO);
}

}  // namespace quillbrook
