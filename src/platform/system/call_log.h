#pragma once
// The call log a sysop keeps of the door: one line when a call starts and
// one when it ends, in a file that every node appends to, or in the system
// log.
#include <string>
#include <string_view>

namespace quillbrook {

class CallLog {
 public:
  virtual ~CallLog() = default;
  // Appends one whole line (the line end is added). False when it could not,
  // with the reason in `why`: where the log is and the system's error text.
  virtual bool Append(std::string_view line, std::string& why) = 0;
};

class NoCallLog : public CallLog {
 public:
  bool Append(std::string_view, std::string&) override { return true; }
};

// The one a door gets when it keeps no log; it holds nothing.
CallLog& NoLog();

}  // namespace quillbrook
