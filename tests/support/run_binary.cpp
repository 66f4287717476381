#include "support/run_binary.h"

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

}  // namespace quillbrook::testing
