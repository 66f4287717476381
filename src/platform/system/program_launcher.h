#pragma once
#include <string>
#include <vector>

#include "platform/system/signals.h"

namespace quillbrook {

// What the door keeps watching while a program runs, besides its end
// signals.
struct ProgramWatch {
  // The caller's line, watched only for being closed (POLLHUP): its data
  // belongs to the program meanwhile. -1: no line.
  int lineFd = -1;
};

// How the wait for a program ended.
struct ProgramOutcome {
  // The exit status (128 + the signal number when a signal ended it), or
  // -1 when it could not be started.
  int status = -1;
  // kNone: the program ended by itself. Otherwise the door's own end came
  // first and the program was stopped for it: kLostCarrier for a SIGHUP or
  // the line closed, kTerminate for a SIGTERM or SIGINT.
  SignalEnd doorEnding = SignalEnd::kNone;
};

// Runs another program while the door waits for it.
class ProgramLauncher {
 public:
  virtual ~ProgramLauncher() = default;
  // Starts the program directly, without a shell, so no character of a name
  // or an argument can become a command, and waits for its end or for the
  // door's.
  virtual ProgramOutcome Run(const std::string& hostProgram,
                             const std::vector<std::string>& arguments,
                             const ProgramWatch& watch) = 0;
  // The sysop's shell: $SHELL, else /bin/sh.
  virtual ProgramOutcome RunShell(const ProgramWatch& watch) = 0;
};

}  // namespace quillbrook
