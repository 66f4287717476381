/*
 * Turns a start of the door into one line for sh and later reads back the exit code that line
 * leaves in rc, the file both functions share.
 */
#include "support/door_in_pane.h"

namespace quillbrook::testing {
namespace {

// A word for sh, as it is.
std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string DoorPaneCommand(const DoorStart& start, const tmux_test::TmuxPane& pane) {
  std::string command = "cd " + Quoted(start.currentDirectory) + " && env";
  for (const auto& [name, value] : start.environment) command += " " + name + "=" + Quoted(value);
  command += " " + Quoted(start.program);
  for (const std::string& argument : start.arguments) command += " " + Quoted(argument);
  // After ; rather than &&, so rc is written even when cd or the door fails.
  return command + "; echo $? >" + Quoted(pane.Directory() + "/rc") + "; exec sleep 60";
}

int PaneExitCode(const tmux_test::TmuxPane& pane) {
  if (!pane.WaitForFile("rc")) return -1;
  return std::stoi(pane.ReadFile("rc"));
}

}  // namespace quillbrook::testing
