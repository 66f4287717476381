/*
 * Starts a program, lets it finish and gathers its output and exit code into one BinaryRun,
 * through DoorProcess for the door and through popen for a shell command.
 */
#include "support/run_binary.h"

#include <stdio.h>
#include <sys/wait.h>

#include "support/door_process.h"

namespace quillbrook::testing {

BinaryRun RunDoorBinary(const std::vector<std::string>& arguments,
                        const std::map<std::string, std::string>& environment,
                        const std::string& currentDirectory) {
  DoorStart start;
  start.arguments = arguments;
  start.environment = environment;
  start.currentDirectory = currentDirectory;
  DoorProcess door(start);
  BinaryRun run;
  run.exitCode = door.Wait();
  run.output = door.output;
  return run;
}

BinaryRun RunShell(const std::string& command) {
  BinaryRun run;
  FILE* pipe = popen(command.c_str(), "r");
  // The run keeps its defaults here, so a pipe that cannot be opened reads as exit code -1 with no
  // output.
  if (!pipe) return run;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace quillbrook::testing
