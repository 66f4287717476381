#pragma once
// The call that a sample home's drop file describes, and the home builder's
// command line that chooses it.
#include <optional>
#include <string>
#include <vector>

namespace quillbrook::bbs_home {

struct SampleCall {
  int node = 1;
  bool remote = false;  // LocalCall off: the door opens the line of ComPort
  int comPort = 1;      // 1..8
  std::string userName = "SAMPLE CALLER";
  int minutesLeft = 60;
  int securityLevel = 10;
  bool ansi = true;
};

struct HomeCommand {
  std::string directory;
  SampleCall call;
  bool force = false;  // write over a directory that is not empty
};

// Parses make_bbs_home's arguments (without the program name; --help, -h
// and --version are answered before). Empty, with the reason in `error`,
// when they are wrong.
std::optional<HomeCommand> ParseHomeCommand(const std::vector<std::string>& arguments,
                                            std::string& error);

extern const char* const kHomeCommandHelp;

}  // namespace quillbrook::bbs_home
