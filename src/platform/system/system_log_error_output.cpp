#include "platform/system/system_log_error_output.h"

#include <syslog.h>

#include <string>

namespace quillbrook {

// The system log names the door on every line already.
void SystemLogErrorOutput::WriteLine(std::string_view line) {
  constexpr std::string_view kOwnName = "quillbrook: ";
  if (line.starts_with(kOwnName)) line.remove_prefix(kOwnName.size());
  std::string why;
  log_.Send(LOG_USER | LOG_WARNING, line, why);
}

}  // namespace quillbrook
