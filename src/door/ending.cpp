/*
 * Ends a call by exception. EndCall stores the exit code and the reason in the door, then throws a
 * CallEnd holding copies of the output and activity state. Both stores keep their first value, so
 * a later ending still throws but changes neither. FatalExit stores neither and throws ProgramEnd
 * with its own code.
 */
#include "door/ending.h"

#include <string>

#include "door/door.h"
#include "door/local_message.h"
#include "platform/system/program_end.h"

namespace quillbrook {

int ExitCodeOf(CallEnding ending) { return ending == CallEnding::kLostCarrier ? 99 : 0; }

CallEnd::CallEnd(CallEnding why, const Door& door)
    : ending(why), output(door.output), activity(door.activity), activitySince(door.activitySince) {}

int DecideEnding(Door& door, int exitCode) {
  // Tests for a value, not for 0, since 0 is a decided code too: after a hang-up's 0, a lost
  // carrier's 99 still gives 0.
  if (!door.decidedExitCode) door.decidedExitCode = exitCode;
  return *door.decidedExitCode;
}

void DecideReason(Door& door, std::string_view reason) {
  if (door.endReason.empty()) door.endReason = reason;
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

void EndCall(Door& door, CallEnding ending) {
  DecideEnding(door, ExitCodeOf(ending));
  DecideReason(door, ReasonOf(ending));
  throw CallEnd(ending, door);
}

void FatalExit(Door& door, uint8_t exitCode, std::string_view message) {
  WriteLocalMessage(door, "\r\n" + std::string(message) + "\a\r\n");
  WriteLocalMessage(door, "Error code: " + std::to_string(exitCode) + "\r\n");
  throw ProgramEnd(exitCode);
}

}  // namespace quillbrook
