#include "output/ending_texts.h"

#include <iterator>

#include "door/activity.h"
#include "door/door.h"
#include "door/local_screen.h"
#include "output/display_file.h"
#include "output/door_printer.h"
#include "output/formatting.h"
#include "output/output_path.h"
#include "output/output_wait.h"
#include "platform/system/program_end.h"

namespace quillbrook {

namespace {

// Once another ending is decided, the lost carrier only cuts its way out
// short, and the sysop is not told of an error level that will not be.
void ShowLostCarrier(CallOutcome& outcome, LocalConsole& local) {
  if (DecideEnding(outcome, 99) == 99) WriteLocalMessage(local, "No carrier..., Exiting with error level 99.\r\n");
}

void ShowTimeLimitExpired(const Printer& print) {
  SetColour(print, 7, 0);
  PrintNewLine(print);
  PrintText(print, "Your time limit has expired, please call back tomorrow.");
}

// The BBS's TIMEOUT screen and the dated notice.
void ShowInactivityTimeout(Door& door) {
  ShowDisplayFile(door, door.board.displayFilePath + "TIMEOUT");
  const Printer print = PrinterOf(door);
  PrintNewLine(print);
  door.output.pipeCodesOn = true;
  LocalTime now = door.platform.clock.Now();
  PrintText(print, "|07PCEKiT: Inactivity occured at " + TimeText(now));
  PrintText(print, " on " + DateText('L', now) + ".");
}

// While the texts go out the door stands as it stood where the call ended:
// the output switches and, for the monitors, the activity of that place.
// After them, what the scopes left on the way up had put back (a prompt's
// macros on again, the activity before a key wait) is put back again; what
// no scope touched stays as the texts leave it.
class AsWhereTheCallEnded {
 public:
  AsWhereTheCallEnded(OutputSwitches& output, NodeActivity& activity, const CallEnd& end)
      : output_(output), unwound_(output), atEnd_(end.output), activity_(activity, end.activity) {
    output = end.output;
  }
  ~AsWhereTheCallEnded() {
    for (bool OutputSwitches::*one : kOutputSwitches) {
      if (unwound_.*one != atEnd_.*one) output_.*one = unwound_.*one;
    }
  }
  AsWhereTheCallEnded(const AsWhereTheCallEnded&) = delete;
  AsWhereTheCallEnded& operator=(const AsWhereTheCallEnded&) = delete;

 private:
  static constexpr bool OutputSwitches::*kOutputSwitches[] = {
      &OutputSwitches::macrosOn, &OutputSwitches::pipeCodesOn, &OutputSwitches::atCodesOn,
      &OutputSwitches::lineHeld};
  static_assert(sizeof(OutputSwitches) == std::size(kOutputSwitches) * sizeof(bool), "every switch is listed");

  OutputSwitches& output_;
  const OutputSwitches unwound_;
  const OutputSwitches atEnd_;
  ActivityScope activity_;
};

void ShowAndHangUp(Door& door, const CallEnd& end) {
  AsWhereTheCallEnded asThere(door.output, door.activity, end);
  switch (end.ending) {
    case CallEnding::kLostCarrier: ShowLostCarrier(door.outcome, door.platform.local); return;
    case CallEnding::kTimeLimit:
      ShowTimeLimitExpired(PrinterOf(door));
      WaitUntilSent(PrinterOf(door));
      break;
    case CallEnding::kInactivity:
      ShowInactivityTimeout(door);
      WaitUntilSent(PrinterOf(door));
      break;
    case CallEnding::kHangUp: break;
  }
  if (!door.flags.localMode && door.modem) door.modem->HangUp();
}

}  // namespace

int ShowEnding(Door& door, const CallEnd& end) {
  CallEnd shown = end;
  for (;;) {
    try {
      ShowAndHangUp(door, shown);
      return DecideEnding(door.outcome, ExitCodeOf(shown.ending));
    } catch (const CallEnd& cut) {
      shown = cut;
    }
  }
}

void WithEndingShown(Door& door, const std::function<void()>& part) {
  try {
    part();
  } catch (const CallEnd& end) {
    throw ProgramEnd(ShowEnding(door, end));
  }
}

}  // namespace quillbrook
