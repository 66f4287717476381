#pragma once
// Builds the sysop's local screen for where standard output leads.
#include <memory>

#include "console/screen_console.h"
#include "platform/monitor/node_monitor.h"
#include "platform/system/environment.h"

namespace quillbrook {

enum class LocalScreenTarget {
  kTerminal,    // standard output is the sysop's terminal: the screen is drawn
  kTranscript,  // a pipe or a file: a plain transcript of what is written
  kNone,        // nobody sees it (standard output is the caller's line, or
                // the null device): the screen is kept for the monitors only
};

// For the descriptor (standard output unless told): nothing for the null
// device; a terminal when it is one that can address its cursor (TERM of
// the environment is not "dumb"); a transcript otherwise.
LocalScreenTarget PickLocalScreenTarget(const Environment& environment, int fd = 1);

// Draws on, or writes the transcript to, the given descriptor; the node's
// monitors, when given, see the same screen.
std::unique_ptr<ScreenConsole> MakeLocalConsole(LocalScreenTarget target, int fd = 1,
                                                NodeMonitor* monitor = nullptr);

}  // namespace quillbrook
