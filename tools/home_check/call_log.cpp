// QUILLBROOK_LOG: the system log is there, or the file is a regular file
// this user may append to, or one the door may make. The checker makes no
// file and writes nothing: a file is opened for appending and closed again.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "door/door.h"
#include "home_check/home_check.h"
#include "platform/files/dos_names.h"
#include "platform/system/call_log_linux.h"

namespace quillbrook::home_check {

namespace {

// What stands where the log file should be, when it is no regular file.
const char* WhatItIs(mode_t mode) {
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Empty when the door can make the file in its directory, else why not.
std::string WhyNotMade(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string directory = slash == 0 ? "/" : path.substr(0, slash);
  struct stat status {};
  if (stat(directory.c_str(), &status) != 0) return "its directory " + directory + ": " + std::strerror(errno);
  if (!S_ISDIR(status.st_mode)) return "its directory " + directory + " is not a directory";
  if (faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return "this user may not make it in " + directory + ": " + std::strerror(errno);
  }
  return "";
}

void CheckLogFile(const std::string& path, CheckReport& report) {
  const std::string where = "call log: QUILLBROOK_LOG=" + path;
  const char* lost = "; the door would say so on standard error at every call and keep no log";
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    if (errno != ENOENT) {
      report.Fault(where + ": " + std::strerror(errno) + lost);
      return;
    }
    const std::string why = WhyNotMade(path);
    if (!why.empty()) {
      report.Fault(where + ": does not exist, and " + why + lost);
    } else {
      report.Ok(where + ": does not exist yet; the door makes it at the first call");
    }
    return;
  }
  if (S_ISDIR(status.st_mode)) {
    report.Fault(where + ": a directory where the file should be" + lost);
    return;
  }
  if (!S_ISREG(status.st_mode)) {
    report.Fault(where + ": " + WhatItIs(status.st_mode) + "; the door writes its log only to a regular file" + lost);
    return;
  }
  // Not blocking, not the controlling terminal: the file is regular, but it
  // may have been replaced since.
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    report.Fault(where + ": cannot be appended to: " + std::strerror(errno) + lost);
    return;
  }
  close(fd);
  report.Ok(where + ": a file that can be appended to, " + std::to_string(status.st_size) + " bytes");
}

}  // namespace

void CheckCallLog(Door& door, CheckReport& report) {
  const std::string setting = door.platform.environment.Get("QUILLBROOK_LOG");
  if (setting.empty()) {
    report.Note("call log: QUILLBROOK_LOG is unset; no call log is kept");
    return;
  }
  if (setting == kSystemLogSetting) {
    const std::string why = SystemLogProblem();
    if (why.empty()) {
      report.Ok("call log: the system log (journalctl -t quillbrook)");
    } else {
      report.Fault("call log: QUILLBROOK_LOG=syslog, but " + why + "; the door's lines would be lost");
    }
    return;
  }
  // A relative name is the door's directory's, where the door opens it.
  CheckLogFile(setting.starts_with('/') ? setting : JoinHostPath(door.platform.files.CurrentDirectory(), setting),
               report);
}

}  // namespace quillbrook::home_check
