#pragma once
#include <functional>
#include <optional>
#include <string>

#include "output/printer.h"
#include "platform/system/program_end.h"

namespace quillbrook {

struct Door;

// Runs the body, the door's whole sequence, and returns the exit code. Every
// end, chosen or trapped, comes here and runs the exit handling exactly once;
// an ending of the call shows its texts first. Then callOver, when given,
// puts away what only the call needs, before the exit handling begins.
int RunDoor(Door& door, const std::function<void()>& body, const std::function<void()>& callOver = {});

// The exit handling: write-back, the trapped-error report, the line closed,
// the local screen restored. Returns the exit code the BBS sees.
int DoorExit(Door& door, int exitCode, const std::optional<RunTimeError>& error);

void ReportTrappedError(const Printer& print, const RunTimeError& error);
std::string RunErrorLine(const RunTimeError& error);
void DescribeRunError(const Printer& print, const RunTimeError& error);

}  // namespace quillbrook
