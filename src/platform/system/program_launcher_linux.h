#pragma once
#include "platform/system/program_launcher.h"

namespace quillbrook {

// The program runs in a process group of its own. While it runs it has the
// sysop's terminal as a program expects it (line editing, echo, signal
// keys) and the terminal's foreground, so a Ctrl-C or Ctrl-\ typed there is
// the program's alone. Afterwards the terminal is the door's again, in the
// door's modes.
//
// The door's end signals and a closed line stop the program: its group gets
// SIGHUP (carrier lost) or SIGTERM, then SIGKILL after the grace time, and
// it is reaped before Run returns.
class LinuxProgramLauncher : public ProgramLauncher {
 public:
  static constexpr int kGraceMs = 3000;

  // The sysop's terminal: standard input unless told otherwise.
  explicit LinuxProgramLauncher(int terminalFd = 0, int graceMs = kGraceMs)
      : terminalFd_(terminalFd), graceMs_(graceMs) {}
  ProgramOutcome Run(const std::string& hostProgram, const std::vector<std::string>& arguments,
                     const ProgramWatch& watch) override;
  ProgramOutcome RunShell(const ProgramWatch& watch) override;

 private:
  int terminalFd_;
  int graceMs_;
};

}  // namespace quillbrook
