/*
 * Chooses how the sysop's local screen is shown and builds the console around that choice.
 * PickLocalScreenTarget inspects the descriptor and the environment, and MakeLocalConsole turns
 * the resulting target into a presenter, wraps it for the node's monitors when there are some, and
 * hands ownership to the ScreenConsole.
 */
#include "console/make_local_console.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "console/screen_console.h"
#include "platform/monitor/monitor_presenter.h"
#include "platform/screen/terminal_descriptor.h"
#include "platform/screen/terminal_presenter.h"
#include "platform/screen/transcript_presenter.h"

namespace quillbrook {

namespace {

// The null device (character device 1,3), by whatever name it was opened:
// what goes there is never read.
bool IsNullDevice(int fd) {
  struct stat status {};
  // The device number means something only for a device file, hence the type test first. A failed
  // fstat counts as not the null device.
  return fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) && major(status.st_rdev) == 1 &&
         minor(status.st_rdev) == 3;
}

}  // namespace

LocalScreenTarget PickLocalScreenTarget(const Environment& environment, int fd) {
  // This comes before the terminal test, since the null device is no terminal and would otherwise
  // be given a transcript.
  if (IsNullDevice(fd)) return LocalScreenTarget::kNone;
  if (!IsTerminal(fd)) return LocalScreenTarget::kTranscript;
  if (environment.Get("TERM") == "dumb") return LocalScreenTarget::kTranscript;
  return LocalScreenTarget::kTerminal;
}

std::unique_ptr<ScreenConsole> MakeLocalConsole(LocalScreenTarget target, int fd,
                                                NodeMonitor* monitor) {
  std::unique_ptr<ScreenPresenter> presenter;
  switch (target) {
    case LocalScreenTarget::kTerminal: presenter = std::make_unique<TerminalPresenter>(fd); break;
    case LocalScreenTarget::kTranscript: presenter = std::make_unique<TranscriptPresenter>(fd); break;
    // A presenter is needed even when nothing is shown, because ScreenConsole calls it from its
    // constructor onwards.
    case LocalScreenTarget::kNone: presenter = std::make_unique<HiddenPresenter>(); break;
  }
  // The monitor presenter takes over the one chosen above, so monitors are served for each of the
  // three targets, kNone included.
  if (monitor != nullptr) presenter = std::make_unique<MonitorPresenter>(std::move(presenter), *monitor);
  return std::make_unique<ScreenConsole>(std::move(presenter));
}

}  // namespace quillbrook
