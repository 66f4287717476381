#include "input/wait_key.h"

#include <poll.h>
#include <string_view>

#include "door/door.h"
#include "door/node_watch.h"
#include "input/time_remaining.h"
#include "output/display_file.h"
#include "output/formatting.h"
#include "output/output_path.h"
#include "platform/system/ascii.h"
#include "platform/system/program_end.h"
#include "platform/system/signals.h"

namespace quillbrook {

// Local keys.

uint8_t ExtendedKeyCode(uint8_t scan) {
  const bool shiftTab = scan == 15;
  const bool altLetter = (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) ||
                         (scan >= 44 && scan <= 50);
  const bool functionKey = scan >= 59 && scan <= 68;
  const bool cursorBlock = (scan >= 71 && scan <= 73) || scan == 75 || scan == 77 ||
                           (scan >= 79 && scan <= 127);
  if (shiftTab || altLetter || functionKey || cursorBlock) return static_cast<uint8_t>(scan + 128);
  // Alt-9 to Alt-=, Ctrl-PgUp, F11, F12 and their forms move down to 134-146.
  if (scan >= 128 && scan <= 140) return static_cast<uint8_t>(scan + 6);
  return scan;
}

uint8_t ReadLocalKey(Keyboard& keyboard) {
  const uint8_t character = keyboard.ReadKey();
  if (character != 0) return character;
  return ExtendedKeyCode(keyboard.ReadKey());
}

// What waits on both sides.

bool KeyOrByteWaiting(Door& door) {
  if (door.platform.keyboard.KeyWaiting()) return true;
  SerialLine* line = CallerLine(door);
  return line && line->ByteWaiting();
}

void FlushAllInput(Door& door) {
  door.platform.keyboard.Flush();
  if (SerialLine* line = CallerLine(door)) line->FlushInput();
}

void FlushLineOutput(Door& door) {
  if (SerialLine* line = CallerLine(door)) line->FlushOutput();
}

void FlushAllPending(Door& door) {
  FlushLineOutput(door);
  FlushAllInput(door);
}

// The pause of one pass.

namespace {
// The wait wakes at once for a key or a byte; the timeout only paces the
// watches, so it can be long enough to cost next to no processor.
constexpr int kTimeSliceMs = 50;

// Blocks until fd is readable or timeoutMs have passed; true when readable.
bool WaitReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, timeoutMs) > 0;
}

}  // namespace

// The screen is brought up to date before the door sleeps, then the door
// blocks until the line or the keyboard has something, or the slice is over.
void ReleaseTimeSlice(Door& door) {
  door.platform.local.Flush();
  int keyboardFd = door.platform.keyboard.PollDescriptor();
  if (SerialLine* line = CallerLine(door)) {
    line->WaitForLine(kTimeSliceMs, keyboardFd);
  } else if (keyboardFd >= 0) {
    WaitReadable(keyboardFd, kTimeSliceMs);
  } else {
    door.platform.clock.SleepMs(kTimeSliceMs);
  }
}

// The watches.

namespace {

// Overwrites the line above the cursor and puts the cursor back.
void PrintWarning(Door& door, std::string_view message) {
  PrintText(door, "\x1b[1A");
  PrintText(door, "\a\a");
  PrintText(door, std::string(message) + "\x1b[1B\x1b[" + NumberText(static_cast<int32_t>(message.size()), 0) + "D");
}

constexpr std::string_view kInactivityMessage = "Warning: Inactivity timeout in 60 sec.";
constexpr std::string_view kTimeLimitMessage = "Warning: Less then 2 minutes remaining for this call.";
static_assert(kInactivityMessage.size() == 38 && kTimeLimitMessage.size() == 53);

}  // namespace

int16_t TimeRemaining(Door& door) { return TimeRemaining(door.callTime, door.platform.clock.Now()); }

void HangUpAndEnd(Door& door) {
  if (!door.flags.localMode && door.modem) door.modem->HangUp();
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
  EndOnPendingSignal(door);
  if (door.flags.carrierWatch && door.port && !door.port->CarrierPresent()) EndForLostCarrier(door);
}

void InactivityWarningStep(Door& door, const EventTimer& timer, bool& warned) {
  if (warned || ElapsedSecs(timer, door.platform.clock) < kInactivityWarning) return;
  warned = true;
  PrintWarning(door, kInactivityMessage);
}

void TimeLimitStep(Door& door) {
  if (!door.flags.timeLimitOn) return;
  int16_t left = TimeRemaining(door);
  if (left == 2 && !door.timeWarningShown) {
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
  door.output.pipeCodesOn = true;
  LocalTime now = door.platform.clock.Now();
  PrintText(door, "|07PCEKiT: Inactivity occured at " + TimeText(now));
  PrintText(door, " on " + DateText('L', now) + ".");
  HangUpAndEnd(door);
}

// The wait.

namespace {

constexpr uint8_t kEscape = 27;

uint8_t CursorKeyCode(uint8_t final) {
  switch (AsciiUpper(final)) {
    case 'A': return 200;  // up
    case 'B': return 208;  // down
    case 'C': return 205;  // right
    case 'D': return 203;  // left
    case 'H': return 199;  // home
    case 'K': return 207;  // end
    default: return final;
  }
}

// One pass's key intake: the local keyboard first, at most one key.
uint8_t TakeKey(Door& door, bool& usedBySysop) {
  Keyboard& keyboard = door.platform.keyboard;
  if (keyboard.KeyWaiting()) {
    uint8_t code = ReadLocalKey(keyboard);
    door.flags.keyFromRemote = false;
    usedBySysop = door.platform.sysop.HandleHotKey(code);
    return usedBySysop ? 0 : code;
  }
  SerialLine* line = CallerLine(door);
  if (line && line->ByteWaiting()) return ReceiveRemoteByte(door);
  return 0;
}

}  // namespace

uint8_t ReceiveRemoteByte(Door& door) {
  uint8_t byte = door.port->ReceiveByte();
  if (door.port->PortStatus() != 0) door.port->FlushInput();
  return byte;
}

uint8_t KeyWaitLoop(Door& door) {
  for (;;) {
    door.flags.keyFromRemote = true;
    EventTimer inactivity;
    StartTimerSecs(inactivity, door.platform.clock, kInactivityLimit);
    bool warned = false;
    bool usedBySysop = false;
    // A hot key the sysop console takes starts the whole wait again.
    while (!usedBySysop) {
      CarrierWatchStep(door);
      door.platform.sysop.Refresh();
      uint8_t code = TakeKey(door, usedBySysop);
      ReleaseTimeSlice(door);
      InactivityWarningStep(door, inactivity, warned);
      TimeLimitStep(door);
      InactivityTimeoutStep(door, inactivity);
      if (code != 0) return code;
    }
  }
}

uint8_t WaitKey(Door& door) {
  ActivityScope waiting(door, monitor_wire::Activity::kWaitingForKey);
  uint8_t code = KeyWaitLoop(door);
  if (!door.flags.keyFromRemote || code != kEscape) return code;
  for (int test = 0; test < kEscapeWait && !KeyOrByteWaiting(door); ++test) {
  }
  if (!KeyOrByteWaiting(door)) return kEscape;
  uint8_t second = KeyWaitLoop(door);
  if (second != '[') return second;
  return CursorKeyCode(KeyWaitLoop(door));
}

}  // namespace quillbrook
