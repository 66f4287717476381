#pragma once
// Runs the door binary as a BBS would: arguments, environment, a current
// directory, standard input closed; gives its exit code and what it printed.
#include <map>
#include <string>
#include <vector>

namespace quillbrook::testing {

struct BinaryRun {
  int exitCode = -1;
  std::string output;  // the door: standard output and standard error together
};

BinaryRun RunDoorBinary(const std::vector<std::string>& arguments,
                        const std::map<std::string, std::string>& environment,
                        const std::string& currentDirectory);

// Runs a shell command and gives its standard output and exit code (-1 when
// it did not exit); a command that wants its standard error too says 2>&1.
BinaryRun RunShell(const std::string& command);

}  // namespace quillbrook::testing
