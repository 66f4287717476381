#pragma once
#include "platform/system/program_launcher.h"

namespace quillbrook {

// While the program runs it has the sysop's terminal as a program expects
// it (line editing, echo, signal keys) and the terminal's foreground; a
// Ctrl-C or Ctrl-\ typed there is the program's alone. Afterwards the
// terminal is the door's again, in the door's modes.
class LinuxProgramLauncher : public ProgramLauncher {
 public:
  // The sysop's terminal: standard input unless told otherwise.
  explicit LinuxProgramLauncher(int terminalFd = 0) : terminalFd_(terminalFd) {}
  int Run(const std::string& hostProgram, const std::vector<std::string>& arguments) override;
  int RunShell() override;

 private:
  int terminalFd_;
};

}  // namespace quillbrook
