#pragma once
#include <string>
#include <vector>

namespace quillbrook {

// Runs another program while the door waits for it.
class ProgramLauncher {
 public:
  virtual ~ProgramLauncher() = default;
  // Starts the program directly, without a shell, so no character of a name
  // or an argument can become a command; waits for its end. Gives its exit
  // status (128 + the signal number when a signal ended it), or -1 when it
  // could not be started.
  virtual int Run(const std::string& hostProgram, const std::vector<std::string>& arguments) = 0;
  // The sysop's shell: $SHELL, else /bin/sh.
  virtual int RunShell() = 0;
};

}  // namespace quillbrook
