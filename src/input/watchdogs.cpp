/*
 * Runs the checks that can warn the caller or end the call: pending signals, carrier, time limit
 * and inactivity. A step with nothing due simply returns. The time and inactivity endings print
 * their notice first and then leave through HangUpAndEnd, which throws. The idle timer and its
 * warned flag belong to the calling wait, while the time-limit warning is remembered in the door.
 */
#include "input/watchdogs.h"

#include <string_view>

#include "door/door.h"
#include "input/time_remaining.h"
#include "output/display_file.h"
#include "output/formatting.h"
#include "output/output_path.h"
#include "platform/system/program_end.h"
#include "platform/system/signals.h"

namespace quillbrook {

namespace {

// Overwrites the line above the cursor and puts the cursor back.
void PrintWarning(Door& door, std::string_view message) {
  PrintText(door, "\x1b[1A");
  PrintText(door, "\a\a");
  // The move left equals the message length, 38 columns for the inactivity text, so the message
  // must fit on the row.
  PrintText(door, std::string(message) + "\x1b[1B\x1b[" + NumberText(static_cast<int32_t>(message.size()), 0) + "D");
}

constexpr std::string_view kInactivityMessage = "Warning: Inactivity timeout in 60 sec.";
constexpr std::string_view kTimeLimitMessage = "Warning: Less then 2 minutes remaining for this call.";
static_assert(kInactivityMessage.size() == 38 && kTimeLimitMessage.size() == 53);

}  // namespace

int16_t TimeRemaining(Door& door) { return TimeRemaining(door.callTime, door.platform.clock.Now()); }

void HangUpAndEnd(Door& door) {
  if (!door.flags.localMode && door.modem) door.modem->HangUp();
  // Nothing after a call to this function runs; the exception unwinds to whoever catches
  // ProgramEnd.
  throw ProgramEnd(0);
}

void EndOnPendingSignal(Door& door) {
  switch (PendingSignalEnd()) {
    case SignalEnd::kNone: return;
    case SignalEnd::kLostCarrier: EndForLostCarrier(door);
    case SignalEnd::kTerminate: HangUpAndEnd(door);
  }
}

void CarrierWatchStep(Door& door) {
  // Signals are checked even when the carrier watch is off or no port exists.
  EndOnPendingSignal(door);
  if (door.flags.carrierWatch && door.port && !door.port->CarrierPresent()) EndForLostCarrier(door);
}

void InactivityWarningStep(Door& door, const EventTimer& timer, bool& warned) {
  if (warned || ElapsedSecs(timer, door.platform.clock) < kInactivityWarning) return;
  // Set before printing, so later passes with the same flag stay silent.
  warned = true;
  PrintWarning(door, kInactivityMessage);
}

void TimeLimitStep(Door& door) {
  if (!door.flags.timeLimitOn) return;
  int16_t left = TimeRemaining(door);
  if (left == 2 && !door.timeWarningShown) {
    // The minute count stays at 2 over many passes; this flag keeps the warning to one.
    door.timeWarningShown = true;
    PrintWarning(door, kTimeLimitMessage);
  } else if (left <= 0) {
    SetColour(door, 7, 0);
    PrintNewLine(door);
    PrintText(door, "Your time limit has expired, please call back tomorrow.");
    HangUpAndEnd(door);
  }
}

void InactivityTimeoutStep(Door& door, const EventTimer& timer) {
  if (ElapsedSecs(timer, door.platform.clock) < kInactivityLimit) return;
  ShowDisplayFile(door, door.config.Text(config_field::kDisplayFilePath) + "TIMEOUT", false);
  PrintNewLine(door);
  // The next text starts with a pipe code, so that pass must be on whatever was set before.
  door.output.pipeCodesOn = true;
  LocalTime now = door.platform.clock.Now();
  PrintText(door, "|07PCEKiT: Inactivity occured at " + TimeText(now));
  PrintText(door, " on " + DateText('L', now) + ".");
  HangUpAndEnd(door);
}

}  // namespace quillbrook
