#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/program_end.h"

namespace quillbrook {

struct Door;

// Runs the door from start to end and returns its exit code. Every end,
// chosen or trapped, comes here and runs the exit handling exactly once.
int RunDoor(Door& door, const std::vector<std::string>& arguments);

// The exit handling: write-back, the trapped-error report, the line closed,
// the local screen restored. Returns the exit code the BBS sees.
int DoorExit(Door& door, int exitCode, const std::optional<RunTimeError>& error);

void ReportTrappedError(Door& door, const RunTimeError& error);
std::string RunErrorLine(const RunTimeError& error);
void DescribeRunError(Door& door, const RunTimeError& error);

// Local screen only: the message with a bell, "Error code: N", then the end.
[[noreturn]] void FatalExit(Door& door, uint8_t exitCode, std::string_view message);

}  // namespace quillbrook
