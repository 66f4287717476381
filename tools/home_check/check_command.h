#pragma once
// quillbrook-check's command line: the door's own switches, so that the
// door's command line can be checked as it stands, read as the door's first
// pass reads them (-N<digit> is the node, "/" is "-", any other letter is
// passed over), and -? for the help. -h, --help and --version are answered
// before (program_options). After "--" come the door's switches alone: a -h
// there is the door's, which the door passes over.
#include <string>
#include <vector>

namespace quillbrook::home_check {

struct CheckCommand {
  int node = 0;
  bool help = false;
  std::string error;  // a wrong argument: why; the rest is then unset
};

CheckCommand ParseCheckCommand(const std::vector<std::string>& arguments);

}  // namespace quillbrook::home_check
