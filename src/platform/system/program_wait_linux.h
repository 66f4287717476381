#pragma once
// The door's wait for a program it started: the program's end, or the
// door's own end first (an end signal, the caller's line closed), which
// stops the program's process group and reaps it.
#include <sys/types.h>

#include "platform/system/program_launcher.h"

namespace quillbrook {

// child leads a process group of its own. The group gets SIGHUP for a lost
// carrier, SIGTERM otherwise, then SIGKILL when graceMs have passed.
ProgramOutcome WaitForProgram(pid_t child, const ProgramWatch& watch, int graceMs);

}  // namespace quillbrook
