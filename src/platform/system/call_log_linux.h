#pragma once
// The call log on Linux: a regular file opened for appending, so that each
// line goes out in one write and lines of nodes that end at once never mix,
// or the system log. Neither ever holds the call: the file is opened
// without waiting and only when it is a regular file (a FIFO nobody reads,
// a terminal or the caller's own line, named as /dev/stdout, is refused), a
// line goes in whole or not at all, and the system log is sent to without
// waiting (system_log_linux.h).
#include <memory>
#include <string>
#include <string_view>

#include "platform/system/call_log.h"
#include "platform/system/system_log_linux.h"

namespace quillbrook {

// "2026-12-25 23:39:54 quillbrook[4242]: node 1 start: ..."
class FileCallLog : public CallLog {
 public:
  explicit FileCallLog(std::string path) : path_(std::move(path)) {}
  bool Append(const LocalTime& at, std::string_view message, std::string& why) override;

 private:
  std::string path_;
};

// Facility user, level info, ident "quillbrook"; the system log stamps the
// time and the process id itself.
class SystemCallLog : public CallLog {
 public:
  explicit SystemCallLog(std::string socketPath = "/dev/log") : sender_(std::move(socketPath)) {}
  bool Append(const LocalTime& at, std::string_view message, std::string& why) override;

 private:
  SystemLogSender sender_;
};

// Why the system log would not take a line: its socket is missing or is no
// socket. Empty when it would.
std::string SystemLogProblem(const std::string& socketPath = "/dev/log");

// QUILLBROOK_LOG's value: empty for no log, "syslog" for the system log,
// anything else a file.
constexpr std::string_view kSystemLogSetting = "syslog";
std::unique_ptr<CallLog> MakeCallLog(const std::string& setting);

}  // namespace quillbrook
