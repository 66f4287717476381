#include "door/ending.h"

#include "door/door.h"
#include "platform/system/program_end.h"

namespace quillbrook {

int DecideEnding(Door& door, int exitCode) {
  if (!door.decidedExitCode) door.decidedExitCode = exitCode;
  return *door.decidedExitCode;
}

void EndProgram(Door& door, int exitCode) { throw ProgramEnd(DecideEnding(door, exitCode)); }

}  // namespace quillbrook
