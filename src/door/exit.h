#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/program_end.h"

namespace quillbrook {

struct Door;

// Runs the body, the door's whole sequence, and returns the exit code. Every
// end, chosen or trapped, comes here and runs the exit handling exactly once.
int RunDoor(Door& door, const std::function<void()>& body);

// The exit handling: write-back, the trapped-error report, the line closed,
// the local screen restored. Returns the exit code the BBS sees.
int DoorExit(Door& door, int exitCode, const std::optional<RunTimeError>& error);

void ReportTrappedError(Door& door, const RunTimeError& error);
std::string RunErrorLine(const RunTimeError& error);
void DescribeRunError(Door& door, const RunTimeError& error);

// Local screen only: the message with a bell, "Error code: N", then the end.
[[noreturn]] void FatalExit(Door& door, uint8_t exitCode, std::string_view message);

}  // namespace quillbrook
