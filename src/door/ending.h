#pragma once
// How a call ends. A watch, a signal or the sysop ends it with a reason; the
// reason travels up to the one exit path, which shows the ending's texts and
// hangs up as the reason asks (see output/ending_texts.h).
//
// The first ending the door decides on is the one the BBS sees. What
// happens on the way out (a SIGHUP while the expiry text is printed, a
// SIGTERM while a program is stopped) still cuts the way short, but never
// changes the exit code.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "door/activity.h"
#include "door/output_switches.h"
#include "platform/screen/local_console.h"

namespace quillbrook {

enum class CallEnding : uint8_t {
  kLostCarrier,  // exit code 99, told on the local screen when it is the first ending
  kTimeLimit,    // the expiry text, then the hang-up
  kInactivity,   // the BBS's TIMEOUT screen and the dated notice, then the hang-up
  kHangUp,       // a SIGTERM or SIGINT, the sysop's hang-up: the hang-up alone
};

// The exit code an ending asks for: 99 for a lost carrier, else 0.
int ExitCodeOf(CallEnding ending);

// What EndCall throws. By the time the exit path shows the ending, the
// scopes the call was in have ended; the ending keeps what they had set
// (a prompt's macros off, the line held, a key wait's activity), so that
// its texts go out as they would have where it came.
struct CallEnd : std::exception {
  CallEnd(CallEnding why, const OutputSwitches& output, const NodeActivity& activity)
      : ending(why), output(output), activity(activity) {}
  CallEnding ending;
  OutputSwitches output;
  NodeActivity activity;
  const char* what() const noexcept override { return "call end"; }
};

// The first ending decided: the exit code the BBS gets and, for the call
// log, why the call ended. Only the ending's functions change it.
struct CallOutcome {
  std::optional<int> exitCode;
  std::string reason;
};

// Decides on this exit code unless an ending was decided before; gives the
// exit code that stands.
int DecideEnding(CallOutcome& outcome, int exitCode);

// Why the call ended, in words for the call log, unless a reason was
// decided before.
void DecideReason(CallOutcome& outcome, std::string_view reason);
std::string_view ReasonOf(CallEnding ending);

// Where an ending is decided, and what it keeps of the place it came in.
struct EndingPlace {
  CallOutcome& outcome;
  const OutputSwitches& output;
  const NodeActivity& activity;
};

// Decides on the ending's exit code and ends the call for it.
[[noreturn]] void EndCall(const EndingPlace& place, CallEnding ending);

// Local screen only: the message with a bell, "Error code: N", then the end.
[[noreturn]] void FatalExit(LocalConsole& local, uint8_t exitCode, std::string_view message);

}  // namespace quillbrook
