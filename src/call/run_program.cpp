#include "call/run_program.h"

#include <optional>

#include "door/activity.h"
#include "door/carrier_watch.h"
#include "door/door.h"

namespace quillbrook {

namespace {

// The program may use the caller's line itself: the line is given back as it
// was found and taken again afterwards.
void SuspendLine(SerialLine* line, PortState& state) {
  if (!line) return;
  line->SavePortState(state);
  line->SuspendPort(SerialLine::Suspend::kGiveBack);
}

void ResumeLine(SerialLine* line, const PortState& state) {
  if (!line) return;
  line->RestorePortState(state);
  line->ResumePort(SerialLine::Resume::kTakeAgain);
}

// While the program runs the door still hears its end signals and the
// caller hanging up; when one of them stopped the program, the door ends
// for it once it has taken the line and the terminal back.
template <typename Launch>
int RunWithLineSuspended(Door& door, Launch launch) {
  ActivityScope running(door.activity, door.platform.clock, monitor_wire::Activity::kRunningProgram);
  EndOnPendingSignal(EndingOf(door));
  ProgramWatch watch;
  if (SerialLine* line = CallerLine(door)) watch.lineFd = line->HangUpDescriptor();
  PortState state;
  SuspendLine(CallerLine(door), state);
  // The sysop's terminal is the program's while it runs; the door's screen
  // and keyboard take it back afterwards, the screen drawn anew.
  door.platform.local.Restore();
  door.platform.keyboard.Restore();
  ProgramOutcome outcome = launch(door.platform.launcher, watch);
  door.platform.keyboard.Resume();
  door.platform.local.Resume();
  ResumeLine(CallerLine(door), state);
  EndAs(EndingOf(door), outcome.doorEnding);
  return outcome.status;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    if (end > at) words.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

}  // namespace

int RunProgram(Door& door, std::string_view dosProgram, const std::vector<std::string>& arguments) {
  std::optional<std::string> hostProgram = door.platform.files.HostPath(dosProgram);
  if (!hostProgram) return -1;
  return RunWithLineSuspended(door, [&](ProgramLauncher& launcher, const ProgramWatch& watch) {
    return launcher.Run(*hostProgram, arguments, watch);
  });
}

int RunProgram(Door& door, std::string_view command) {
  std::vector<std::string> words = Words(command);
  if (words.empty()) {
    return RunWithLineSuspended(door, [](ProgramLauncher& launcher, const ProgramWatch& watch) {
      return launcher.RunShell(watch);
    });
  }
  std::string program = words.front();
  words.erase(words.begin());
  return RunProgram(door, program, words);
}

}  // namespace quillbrook
