#include "call/exit.h"

#include <cstdio>
#include <new>

#include "door/call_log_lines.h"
#include "door/door.h"
#include "door/door_records.h"
#include "door/ending.h"
#include "door/local_screen.h"
#include "output/door_printer.h"
#include "output/ending_texts.h"
#include "output/output_path.h"
#include "platform/system/event_timer.h"
#include "platform/system/signals.h"
#include "records/bbs_records.h"
#include "records/run_error_text.h"

namespace quillbrook {

namespace {

constexpr uint8_t kHeapOverflow = 203;

constexpr uint32_t kDrainTicks = 10;
constexpr int32_t kHandOverSecs = 1;

void CloseLine(Door& door) {
  SerialLine* line = CallerLine(door);
  if (!line) return;
  SerialLine& port = *line;
  if (port.CarrierPresent() && !port.TransmitterEmpty()) port.DrainOutput(kDrainTicks);
  port.FlushInput();
  if (door.modem) door.modem->LineClosed();
  door.platform.lines.ClosePort(door.port);
  door.flags.carrierWatch = false;
  DisposeModem(door.modem);
}

// Local output still held for a full standard output gets one second more
// to go out; an end signal that comes meanwhile ends the wait at once.
void HandOverHeldOutput(LocalConsole& local, Clock& clock) {
  const int signalsBefore = EndSignalsReceived();
  EventTimer handOver;
  StartTimerSecs(handOver, clock, kHandOverSecs);
  while (local.HoldsOutput() && EndSignalsReceived() == signalsBefore && !TimerExpired(handOver, clock)) {
    WaitSet set;
    set.WakeWithin(MsUntilTicks(handOver.lengthTicks, ElapsedTicks(handOver, clock)));
    local.AddToWait(set);
    clock.Wait(set);
    local.TakeReady(set);
  }
}

// The terminal's own modes, colours and cursor, and the keyboard's cooked
// mode, on every way out; the monitors get the last screen, then the end.
// A write-back that failed is told on the screen and, once the terminal is
// the shell's again, on standard error, where a BBS's log keeps it.
void RestoreTerminal(Door& door, int exitCode, const std::optional<std::string>& notWrittenBack) {
  if (notWrittenBack) WriteLocalMessage(door.platform.local, "\r\n" + *notWrittenBack + "\r\n");
  door.platform.local.Flush();
  HandOverHeldOutput(door.platform.local, door.platform.clock);
  door.platform.local.Close();
  door.platform.keyboard.Restore();
  door.platform.monitor.End(exitCode);
  if (notWrittenBack) TellSysop(door.platform.errors, *notWrittenBack);
  LogCallEnd(CallLogOf(door), exitCode, door.outcome.reason, door.minutesWrittenBack);
}

}  // namespace

int RunDoor(Door& door, const std::function<void()>& body, const std::function<void()>& callOver) {
  InstallEndSignalHandlers();
  PrepareEndings();
  int exitCode = 0;
  std::optional<RunTimeError> error;
  std::optional<RunTimeError> fault = RunTrappingFaults([&] {
    try {
      WithEndingShown(door, body);
    } catch (const ProgramEnd& end) {
      exitCode = DecideEnding(door.outcome, end.exitCode);
    } catch (const RunTimeError& trapped) {
      error = trapped;
    } catch (const std::bad_alloc&) {
      error = RunTimeError(kHeapOverflow);
    }
    if (callOver) callOver();
  });
  if (fault) error = fault;
  return DoorExit(door, exitCode, error);
}

int DoorExit(Door& door, int exitCode, const std::optional<RunTimeError>& error) {
  // What the last prints left in the line goes to the caller before the
  // records are written back, which may wait for a lock.
  if (SerialLine* line = CallerLine(door)) line->SendPending();
  const std::optional<std::string> notWrittenBack = WriteBackRecords(door);
  try {
    if (error) {
      TellSysop(door.platform.errors, "trapped a run-time error:" + RunErrorLine(*error).substr(1) + "; exit code 0");
      DecideReason(door.outcome, "run-time error " + std::to_string(error->number) + " trapped");
      ReportTrappedError(PrinterOf(door), *error);
      exitCode = DecideEnding(door.outcome, 0);
      PrintNewLine(PrinterOf(door));
    }
  } catch (const CallEnd& end) {
    // The carrier went while the error was reported: the rest of the exit
    // handling is skipped, but the sysop's terminal is still put back.
    const int endCode = ShowEnding(door, end);
    RestoreTerminal(door, endCode, notWrittenBack);
    return endCode;
  }
  CloseLine(door);
  LocalConsole& local = door.platform.local;
  if (local.VideoMode() != door.localScreen.savedVideoMode) local.SetVideoMode(door.localScreen.savedVideoMode);
  local.SetTextAttribute(door.localScreen.savedTextAttribute);
  RestoreLocalCursor(door.platform.local, door.localScreen);
  RestoreTerminal(door, exitCode, notWrittenBack);
  return exitCode;
}

std::string RunErrorLine(const RunTimeError& error) {
  char location[10];
  std::snprintf(location, sizeof location, "%04X:%04X",
                static_cast<unsigned>((error.location >> 16) & 0xFFFF),
                static_cast<unsigned>(error.location & 0xFFFF));
  return "  " + std::string(RunErrorClass(error.number)) + ": " +
         std::string(RunErrorText(error.number)) + " at " + location;
}

void DescribeRunError(const Printer& print, const RunTimeError& error) {
  PrintLine(print, RunErrorLine(error));
}

void ReportTrappedError(const Printer& print, const RunTimeError& error) {
  SetColour(print, 7, 0);
  ClearScreen(print);
  for (int i = 0; i < 3; ++i) PrintNewLine(print);
  PrintLine(print, "  * PCEKiT has trapped a runtime error.");
  PrintNewLine(print);
  PrintLine(print, "  This is NOT a PCEKiT error, PCEKiT is just reporting the error so");
  PrintLine(print, "  you may inform the author of the error or take precautions not to");
  PrintLine(print, "  let an error in a door ruine your bbs.");
  PrintNewLine(print);
  PrintLine(print, "  " + std::string(7, '\xC4') + "[ ERROR INFORMATION ]" + std::string(37, '\xC4'));
  DescribeRunError(print, error);
  PrintLine(print, "  " + std::string(65, '\xC4'));
  PrintNewLine(print);
}

}  // namespace quillbrook
