#pragma once
// The call log on Linux: a file opened for appending, so that each line goes
// out in one write and lines of nodes that end at once never mix, or the
// system log through syslog(3), facility user, ident "quillbrook".
#include <memory>
#include <string>
#include <string_view>

#include "platform/system/call_log.h"

namespace quillbrook {

class FileCallLog : public CallLog {
 public:
  explicit FileCallLog(std::string path) : path_(std::move(path)) {}
  bool Append(std::string_view line, std::string& why) override;

 private:
  std::string path_;
};

// The system log. The line's own time is left off: the system log stamps
// each line itself.
class SystemCallLog : public CallLog {
 public:
  explicit SystemCallLog(std::string socketPath = "/dev/log") : socketPath_(std::move(socketPath)) {}
  ~SystemCallLog() override;
  bool Append(std::string_view line, std::string& why) override;

 private:
  std::string socketPath_;  // where syslog(3) sends; only checked for being there
  bool opened_ = false;
};

// Why the system log would not take a line: its socket is missing or is no
// socket. Empty when it would.
std::string SystemLogProblem(const std::string& socketPath = "/dev/log");

// QUILLBROOK_LOG's value: empty for no log, "syslog" for the system log,
// anything else a file.
constexpr std::string_view kSystemLogSetting = "syslog";
std::unique_ptr<CallLog> MakeCallLog(const std::string& setting);

}  // namespace quillbrook
