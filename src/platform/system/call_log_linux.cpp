#include "platform/system/call_log_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillbrook {

namespace {

// The time that starts a line of the file, "2026-12-25 23:39:54 ", left off
// for the system log.
std::string_view WithoutTime(std::string_view line) {
  constexpr size_t kTimeLength = 20;
  if (line.size() > kTimeLength && line[4] == '-' && line[13] == ':' && line[19] == ' ') {
    return line.substr(kTimeLength);
  }
  return line;
}

}  // namespace

bool FileCallLog::Append(std::string_view line, std::string& why) {
  int fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    why = path_ + ": " + std::strerror(errno);
    return false;
  }
  const std::string text = std::string(line) + "\n";
  ssize_t put;
  do {
    put = write(fd, text.data(), text.size());
  } while (put < 0 && errno == EINTR);
  const int writeError = errno;
  const bool closed = close(fd) == 0 || errno == EINTR;
  if (put == static_cast<ssize_t>(text.size()) && closed) return true;
  why = path_ + ": " + (put < 0 ? std::strerror(writeError) : closed ? "a short write" : std::strerror(errno));
  return false;
}

SystemCallLog::~SystemCallLog() {
  if (opened_) closelog();
}

// syslog(3) tells nobody of a message it could not deliver; a system log
// that is not there at all is found before.
std::string SystemLogProblem(const std::string& socketPath) {
  struct stat socket {};
  if (stat(socketPath.c_str(), &socket) != 0) return "the system log " + socketPath + ": " + std::strerror(errno);
  if (!S_ISSOCK(socket.st_mode)) return "the system log " + socketPath + ": not a socket";
  return "";
}

bool SystemCallLog::Append(std::string_view line, std::string& why) {
  why = SystemLogProblem(socketPath_);
  if (!why.empty()) return false;
  if (!opened_) {
    openlog("quillbrook", LOG_PID | LOG_NDELAY, LOG_USER);
    opened_ = true;
  }
  const std::string text(WithoutTime(line));
  syslog(LOG_USER | LOG_INFO, "%s", text.c_str());
  return true;
}

std::unique_ptr<CallLog> MakeCallLog(const std::string& setting) {
  if (setting.empty()) return std::make_unique<NoCallLog>();
  if (setting == kSystemLogSetting) return std::make_unique<SystemCallLog>();
  return std::make_unique<FileCallLog>(setting);
}

}  // namespace quillbrook
