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
#include <string_view>

#include "door/output_switches.h"
#include "platform/monitor/monitor_protocol.h"

namespace quillbrook {

struct Door;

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
  CallEnd(CallEnding why, const Door& door);
  CallEnding ending;
  OutputSwitches output;
  monitor_wire::Activity activity;
  uint32_t activitySince;
  const char* what() const noexcept override { return "call end"; }
};

// Decides on this exit code unless an ending was decided before; gives the
// exit code that stands.
int DecideEnding(Door& door, int exitCode);

// Why the call ended, in words for the call log, unless a reason was
// decided before.
void DecideReason(Door& door, std::string_view reason);
std::string_view ReasonOf(CallEnding ending);

// Decides on the ending's exit code and ends the call for it.
[[noreturn]] void EndCall(Door& door, CallEnding ending);

// Local screen only: the message with a bell, "Error code: N", then the end.
[[noreturn]] void FatalExit(Door& door, uint8_t exitCode, std::string_view message);

}  // namespace quillbrook
