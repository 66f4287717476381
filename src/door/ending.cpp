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
  if (!door.decidedExitCode) door.decidedExitCode = exitCode;
  return *door.decidedExitCode;
}

void EndCall(Door& door, CallEnding ending) {
  DecideEnding(door, ExitCodeOf(ending));
  throw CallEnd(ending, door);
}

void FatalExit(Door& door, uint8_t exitCode, std::string_view message) {
  WriteLocalMessage(door, "\r\n" + std::string(message) + "\a\r\n");
  WriteLocalMessage(door, "Error code: " + std::to_string(exitCode) + "\r\n");
  throw ProgramEnd(exitCode);
}

}  // namespace quillbrook
