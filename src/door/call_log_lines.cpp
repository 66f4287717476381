/*
 * Composes the start and end lines of a call and sends them to the call log. LogCallStart stores
 * the tick in the shared CallLogLines; LogCallEnd needs it to work out the length and clears it
 * afterwards. Both write through Append, which handles a log that fails.
 */
#include "door/call_log_lines.h"

#include <cstdint>
#include <cstdio>

#include "door/local_screen.h"
#include "platform/line/line_name.h"
#include "platform/screen/cp437_text.h"

namespace quillbrook {

namespace {

std::string NodePrefix(const CallLogWriter& writer) { return "node " + std::to_string(writer.node) + " "; }

// The log shows the message's control characters as stand-ins; a name
// from the BBS's records is CP437 and goes in as UTF-8 (SafeCp437Text).
void Append(const CallLogWriter& writer, const std::string& message) {
  std::string why;
  // The log is tried first on each call, so a failure does not stop later lines from being
  // attempted. The flag only silences further messages to the sysop.
  if (writer.log.Append(writer.clock.Now(), message, why) || writer.lines.failed) return;
  writer.lines.failed = true;
  TellSysop(writer.errors, "the call log cannot be written, the call goes on without it: " + why);
}

}  // namespace

std::string CallLineKind(bool localMode, int comPort, Environment& environment) {
  if (localMode) return "local";
  const int port = comPort;
  // Only ports 1 to 8 are looked up in the environment; another number is named without a line
  // value. LineVariable counts from 0, so COM3 asks for index 2.
  if (port < 1 || port > 8) return "COM" + std::to_string(port);
  const std::string value = environment.Get(LineVariable(port - 1));
  return "COM" + std::to_string(port) + " " + (value.empty() ? "(" + LineVariable(port - 1) + " unset)" : value);
}

std::string CallLength(uint32_t seconds) {
  char text[24];
  // Hours are not padded and may grow past two digits: 4101 seconds gives 1:08:21. The largest
  // uint32_t needs 13 characters, which fits the buffer.
  std::snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

void LogCallStart(const CallLogWriter& writer, const std::optional<std::string>& caller, std::string_view line) {
  const std::string name = caller ? SafeCp437Text(*caller) : "unknown (no drop file)";
  // Set before the line is written, so the end line is still attempted when the start line could
  // not be logged.
  writer.lines.startedAt = writer.clock.Ticks();
  Append(writer, NodePrefix(writer) + "start: caller " + name + ", line " + std::string(line));
}

void LogCallEnd(const CallLogWriter& writer, int exitCode, std::string_view reason,
                std::optional<int16_t> minutesWrittenBack) {
  if (!writer.lines.startedAt) return;
  // Unsigned subtraction gives the right difference even if the 32-bit tick count wrapped once
  // during the call.
  const uint32_t ticks = writer.clock.Ticks() - *writer.lines.startedAt;
  const auto seconds = static_cast<uint32_t>(ticks / kTicksPerSecond + 0.5);
  const std::string minutes = minutesWrittenBack ? std::to_string(*minutesWrittenBack) + " minutes written back"
                                                 : "no minutes written back";
  const std::string why = reason.empty() ? "ended" : std::string(reason);
  Append(writer, NodePrefix(writer) + "end: exit code " + std::to_string(exitCode) + ", " + why + ", " + minutes +
                     ", length " + CallLength(seconds));
  // With the start cleared, a second call to LogCallEnd returns at once and writes no second end
  // line.
  writer.lines.startedAt.reset();
}

}  // namespace quillbrook
