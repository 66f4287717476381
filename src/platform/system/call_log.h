#pragma once
// The call log a sysop keeps of the door: one line when a call starts and
// one when it ends, in a file that every node appends to, or in the system
// log. Each line carries the door's process id, as the system log's do, so
// that the start and the end of one call pair up when several calls ran
// on one node.
#include <string>
#include <string_view>

#include "platform/system/clock.h"

namespace quillbrook {

class CallLog {
 public:
  virtual ~CallLog() = default;
  // Appends one whole line of the message, at the time given (the line end
  // is added); the message's control characters are shown as stand-ins.
  // False when it could not, with the reason in `why`: where the log is
  // and what was wrong.
  virtual bool Append(const LocalTime& at, std::string_view message, std::string& why) = 0;
};

class NoCallLog : public CallLog {
 public:
  bool Append(const LocalTime&, std::string_view, std::string&) override { return true; }
};

// The one a door gets when it keeps no log; it holds nothing.
CallLog& NoLog();

}  // namespace quillbrook
