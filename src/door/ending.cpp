/*
 * Settles how a call ends, then leaves by throwing. EndCall stores the exit code and the reason,
 * each only when none is stored yet, and throws a CallEnd; FatalExit leaves the outcome alone and
 * throws ProgramEnd with the code it was given.
 */
#include "door/ending.h"

#include <string>

#include "platform/system/program_end.h"

namespace quillbrook {

int ExitCodeOf(CallEnding ending) { return ending == CallEnding::kLostCarrier ? 99 : 0; }

int DecideEnding(CallOutcome& outcome, int exitCode) {
  // A stored 0 counts as decided: after a time limit's 0, a lost carrier's 99 is dropped and 0 is
  // returned.
  if (!outcome.exitCode) outcome.exitCode = exitCode;
  return *outcome.exitCode;
}

void DecideReason(CallOutcome& outcome, std::string_view reason) {
  if (outcome.reason.empty()) outcome.reason = reason;
}

std::string_view ReasonOf(CallEnding ending) {
  switch (ending) {
    case CallEnding::kLostCarrier: return "carrier lost";
    case CallEnding::kTimeLimit: return "time limit expired";
    case CallEnding::kInactivity: return "inactivity time-out";
    case CallEnding::kHangUp: return "hung up (a signal or the sysop)";
  }
  return "ended";
}

void EndCall(const EndingPlace& place, CallEnding ending) {
  DecideEnding(place.outcome, ExitCodeOf(ending));
  DecideReason(place.outcome, ReasonOf(ending));
  throw CallEnd(ending, place.output, place.activity);
}

void FatalExit(LocalConsole& local, uint8_t exitCode, std::string_view message) {
  local.WritePlain("\r\n" + std::string(message) + "\a\r\n");
  local.WritePlain("Error code: " + std::to_string(exitCode) + "\r\n");
  throw ProgramEnd(exitCode);
}

}  // namespace quillbrook
