#include "platform/system/call_log_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/system/bounded_write_linux.h"
#include "platform/system/outside_text.h"

namespace quillbrook {

namespace {

std::string TimeStamp(const LocalTime& at) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", at.year, at.month, at.day, at.hour,
                at.minute, at.second);
  return text;
}

// What a log that is no regular file is instead, for the sysop.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO or pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a terminal or another device";
  return "a device";
}

std::string NotAFile(const std::string& path, mode_t mode) {
  return path + " is " + KindOf(mode) + ", not a regular file; the call log must be a file";
}

}  // namespace

// Looked at before it is opened, so that no device is opened as a log (a
// serial line's DTR goes with its open and close), and again once open, in
// case the name was changed meanwhile. O_NONBLOCK: a FIFO without a reader
// fails at once rather than waiting for one.
bool FileCallLog::Append(const LocalTime& at, std::string_view message, std::string& why) {
  struct stat named {};
  if (stat(path_.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
    why = NotAFile(path_, named.st_mode);
    return false;
  }
  const int fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    why = path_ + ": " + std::strerror(errno);
    return false;
  }
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    why = NotAFile(path_, opened.st_mode);
    close(fd);
    return false;
  }
  const std::string line = TimeStamp(at) + " quillbrook[" + std::to_string(getpid()) + "]: " + SafeText(message) + "\n";
  // One write puts the line at the end whole; one that the file system
  // cuts short (it is full, or the file reached its size limit) is tried on
  // for the reason, and what went in of it is taken out again.
  size_t done = 0;
  int error = 0;
  bool takenBack = false;
  while (done < line.size()) {
    const ssize_t put = write(fd, line.data() + done, line.size() - done);
    if (put > 0) {
      done += static_cast<size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    error = put < 0 ? errno : EIO;
    takenBack = TakeBackCutLine(fd, done);
    break;
  }
  const bool closed = close(fd) == 0 || errno == EINTR;
  if (error == 0 && closed) return true;
  why = path_ + ": " + std::strerror(error != 0 ? error : errno) +
        (takenBack ? " (the part of the line that went in was taken out again)" : "");
  return false;
}

std::string SystemLogProblem(const std::string& socketPath) {
  struct stat socket {};
  if (stat(socketPath.c_str(), &socket) != 0) return "the system log " + socketPath + ": " + std::strerror(errno);
  if (!S_ISSOCK(socket.st_mode)) return "the system log " + socketPath + ": not a socket";
  return "";
}

bool SystemCallLog::Append(const LocalTime&, std::string_view message, std::string& why) {
  return sender_.Send(LOG_USER | LOG_INFO, message, why);
}

std::unique_ptr<CallLog> MakeCallLog(const std::string& setting) {
  if (setting.empty()) return std::make_unique<NoCallLog>();
  if (setting == kSystemLogSetting) return std::make_unique<SystemCallLog>();
  return std::make_unique<FileCallLog>(setting);
}

}  // namespace quillbrook
