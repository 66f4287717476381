#include "door/call_log_lines.h"

#include <cstdint>
#include <cstdio>

#include "door/door.h"
#include "door/local_screen.h"
#include "platform/line/line_name.h"
#include "platform/screen/cp437_text.h"

namespace quillbrook {

namespace {

std::string NodePrefix(Door& door) { return "node " + std::to_string(door.flags.nodeNumber) + " "; }

std::string LineKindOf(Door& door) {
  if (door.flags.localMode) return "local";
  const int port = door.caller.line.comPort;
  if (port < 1 || port > 8) return "COM" + std::to_string(port);
  const std::string value = door.platform.environment.Get(LineVariable(port - 1));
  return "COM" + std::to_string(port) + " " + (value.empty() ? "(" + LineVariable(port - 1) + " unset)" : value);
}

// The log shows the message's control characters as stand-ins; a name
// from the BBS's records is CP437 and goes in as UTF-8 (SafeCp437Text).
void Append(Door& door, const std::string& message) {
  std::string why;
  if (door.platform.callLog.Append(door.platform.clock.Now(), message, why) || door.callLogLines.failed) return;
  door.callLogLines.failed = true;
  TellSysop(door.platform.errors, "the call log cannot be written, the call goes on without it: " + why);
}

}  // namespace

std::string CallLength(uint32_t seconds) {
  char text[24];
  std::snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

void LogCallStart(Door& door) {
  const std::string caller = door.flags.dropFileRead ? SafeCp437Text(door.caller.name) : "unknown (no drop file)";
  door.callLogLines.startedAt = door.platform.clock.Ticks();
  Append(door, NodePrefix(door) + "start: caller " + caller + ", line " + LineKindOf(door));
}

void LogCallEnd(Door& door, int exitCode) {
  if (!door.callLogLines.startedAt) return;
  const uint32_t ticks = door.platform.clock.Ticks() - *door.callLogLines.startedAt;
  const auto seconds = static_cast<uint32_t>(ticks / kTicksPerSecond + 0.5);
  const std::string minutes = door.minutesWrittenBack
                                  ? std::to_string(*door.minutesWrittenBack) + " minutes written back"
                                  : "no minutes written back";
  const std::string reason = door.outcome.reason.empty() ? "ended" : door.outcome.reason;
  Append(door, NodePrefix(door) + "end: exit code " + std::to_string(exitCode) + ", " + reason + ", " + minutes +
                   ", length " + CallLength(seconds));
  door.callLogLines.startedAt.reset();
}

}  // namespace quillbrook
