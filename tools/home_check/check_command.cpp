/*
 * Walks the arguments once, left to right, into a CheckCommand. The first help request or wrong
 * argument ends the walk, so a mistake after -? goes unreported, and of two -N switches the last
 * wins.
 */
#include "home_check/check_command.h"

namespace quillbrook::home_check {

CheckCommand ParseCheckCommand(const std::vector<std::string>& arguments) {
  CheckCommand command;
  bool doorSwitchesOnly = false;
  for (const std::string& argument : arguments) {
    // Only the first "--" is the divider; a second one is passed over like any other letter.
    if (!doorSwitchesOnly && argument == "--") {
      doorSwitchesOnly = true;
      continue;
    }
    if (argument == "-?" || argument == "/?") {
      command.help = true;
      return command;
    }
    if (argument.size() < 2 || (argument[0] != '-' && argument[0] != '/')) {
      command.error = "the arguments are the door's switches, such as -N1, not \"" + argument + "\"";
      return command;
    }
    if (!doorSwitchesOnly && argument.starts_with("--")) {
      command.error = "unknown option " + argument;
      return command;
    }
    if (argument[1] != 'N' && argument[1] != 'n') continue;
    // -N5 gives 5, -N and -Nx give 0, and -N12 is refused.
    if (argument.size() > 3) {
      command.error = "the node is one digit after -N (-N1), not \"" + argument + "\"";
      return command;
    }
    // As the door reads it: no digit after the letter is node 0.
    command.node = argument.size() == 3 && argument[2] >= '0' && argument[2] <= '9' ? argument[2] - '0' : 0;
  }
  return command;
}

}  // namespace quillbrook::home_check
