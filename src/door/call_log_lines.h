#pragma once
// The call log's two lines of a call, as a sysop reads them:
//   2026-12-25 23:39:54 quillbrook[4242]: node 1 start: caller ADA BYRON, line COM1 stdio
//   2026-12-25 23:41:02 quillbrook[4242]: node 1 end: exit code 0, report shown, 44 minutes written back, length 0:01:08
// A log that cannot be written is told once on standard error; the call
// goes on.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/call_log.h"
#include "platform/system/clock.h"
#include "platform/system/environment.h"
#include "platform/system/error_output.h"

namespace quillbrook {

// What the call log's lines keep between the start and the end.
struct CallLogLines {
  std::optional<uint32_t> startedAt;  // the tick of the start line: the end line follows
  bool failed = false;                // told once on standard error
};

// Where the lines of one node's call go.
struct CallLogWriter {
  CallLog& log;
  Clock& clock;
  ErrorOutput& errors;
  CallLogLines& lines;
  int node;
};

// What a call's line is, as the start line names it: "local", or the COM
// port with the line variable's value.
std::string CallLineKind(bool localMode, int comPort, Environment& environment);

// Once the drop file and the system configuration are read and the call's
// line is settled, before the line is opened. The caller: the drop file's
// name (CP437), or none when no drop file was read.
void LogCallStart(const CallLogWriter& writer, const std::optional<std::string>& caller, std::string_view line);

// At the very end of the exit path, for a call whose start was logged.
void LogCallEnd(const CallLogWriter& writer, int exitCode, std::string_view reason,
                std::optional<int16_t> minutesWrittenBack);

// "0:01:08" for 68 seconds.
std::string CallLength(uint32_t seconds);

}  // namespace quillbrook
