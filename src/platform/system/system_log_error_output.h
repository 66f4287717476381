#pragma once
// Standard error's stand-in where standard error is the caller's line or
// cannot be used: the lines for the sysop go to the system log instead
// (facility user, level warning), sent without waiting, so that a door
// wired to the caller on all of its standard I/O still tells what went
// wrong.
#include <string>
#include <string_view>
#include <utility>

#include "platform/system/error_output.h"
#include "platform/system/system_log_linux.h"

namespace quillbrook {

class SystemLogErrorOutput : public ErrorOutput {
 public:
  explicit SystemLogErrorOutput(std::string socketPath = "/dev/log") : log_(std::move(socketPath)) {}
  void WriteLine(std::string_view line) override;

 private:
  SystemLogSender log_;
};

}  // namespace quillbrook
