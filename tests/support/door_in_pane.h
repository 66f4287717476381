#pragma once
// The door binary at the sysop's terminal: a tmux pane that runs a start of
// the door (its directory, environment and arguments), leaves the door's exit
// code in the pane's directory as rc when it ends, and then stays, so that
// the screen the door left can still be read.
#include <string>

#include "support/door_process.h"
#include "support/tmux_pane.h"

namespace quillbrook::testing {

// The shell command for TmuxPane::Start. The start's descriptors are not
// used: the door's standard I/O is the pane.
std::string DoorPaneCommand(const DoorStart& start, const tmux_test::TmuxPane& pane);

// The exit code the door left, or -1 when it did not end within the wait.
int PaneExitCode(const tmux_test::TmuxPane& pane);

}  // namespace quillbrook::testing
