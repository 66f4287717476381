// quillbrook-check's command line: the door's switches as the door reads
// them, -? for the help, and after "--" the door's switches alone.
#include "home_check/check_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbrook {
namespace {

using home_check::ParseCheckCommand;

TEST(CheckCommand, ReadsTheDoorsSwitchesAsTheDoorDoes) {
  struct Case {
    std::vector<std::string> arguments;
    int node;
    bool help;
    std::string error;
  };
  const Case cases[] = {
      {{}, 0, false, ""},
      {{"-N1"}, 1, false, ""},
      {{"/n7", "-L", "-T"}, 7, false, ""},  // "/" is "-", the other letters are passed over
      {{"-N"}, 0, false, ""},               // no digit: node 0, as the door has it
      {{"-N3", "-N4"}, 4, false, ""},       // the last -N counts
      {{"/h", "-N2"}, 2, false, ""},        // /h is the door's switch, passed over
      {{"--", "-h", "-N5"}, 5, false, ""},  // after --, -h is the door's too
      {{"--", "--bogus"}, 0, false, ""},    // ... and so is anything that starts with -
      {{"-N2", "-?"}, 2, true, ""},
      {{"/?"}, 0, true, ""},
      {{"-N12"}, 0, false, "the node is one digit after -N (-N1), not \"-N12\""},
      {{"node1"}, 0, false, "the arguments are the door's switches, such as -N1, not \"node1\""},
      {{"--", "node1"}, 0, false, "the arguments are the door's switches, such as -N1, not \"node1\""},
      {{"-"}, 0, false, "the arguments are the door's switches, such as -N1, not \"-\""},
      {{"--bogus"}, 0, false, "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const home_check::CheckCommand command = ParseCheckCommand(c.arguments);
    EXPECT_EQ(command.error, c.error);
    if (!c.error.empty()) continue;
    EXPECT_EQ(command.node, c.node);
    EXPECT_EQ(command.help, c.help);
  }
}

}  // namespace
}  // namespace quillbrook
