#pragma once
// The call log's two lines of a call, as a sysop reads them:
//   2026-12-25 23:39:54 quillbrook[4242]: node 1 start: caller ADA BYRON, line COM1 stdio
//   2026-12-25 23:41:02 quillbrook[4242]: node 1 end: exit code 0, report shown, 44 minutes written back, length 0:01:08
// A log that cannot be written is told once on standard error; the call
// goes on.
#include <cstdint>
#include <optional>
#include <string>

namespace quillbrook {

struct Door;

// What the call log's lines keep between the start and the end.
struct CallLogLines {
  std::optional<uint32_t> startedAt;  // the tick of the start line: the end line follows
  bool failed = false;                // told once on standard error
};

// Once the drop file and the system configuration are read and the call's
// line is settled, before the line is opened.
void LogCallStart(Door& door);

// At the very end of the exit path, for a call whose start was logged.
void LogCallEnd(Door& door, int exitCode);

// "0:01:08" for 68 seconds.
std::string CallLength(uint32_t seconds);

}  // namespace quillbrook
