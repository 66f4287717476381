#include "input/wait_key.h"

#include <algorithm>
#include <string_view>

#include "door/activity.h"
#include "door/carrier_watch.h"
#include "door/door.h"
#include "door/ending.h"
#include "door/time_remaining.h"
#include "output/door_printer.h"
#include "output/formatting.h"
#include "output/output_path.h"
#include "platform/system/ascii.h"

namespace quillbrook {

// Local keys.

uint8_t ReadLocalKey(Keyboard& keyboard) { return TakeLocalKey(keyboard).code; }

bool LocalEscapeTyped(const LocalKeys& keys) {
  bool escape = false;
  while (LocalKeyWaiting(keys)) {
    const LocalKey key = NextLocalKey(keys);
    escape = escape || (!key.extended && key.code == kEscape);
  }
  return escape;
}

// What waits on both sides.

KeySides KeySidesOf(Door& door) {
  return {LocalKeysOf(door), CallerLine(door), door.platform.local, door.platform.clock};
}

bool KeyOrByteWaiting(const LocalKeys& keys, SerialLine* line) {
  if (LocalKeyWaiting(keys)) return true;
  return line && line->ByteWaiting();
}

void FlushAllInput(const LocalKeys& keys, SerialLine* line) {
  keys.kept.clear();
  keys.keyboard.Flush();
  if (line) line->FlushInput();
}

void FlushLineOutput(SerialLine* line) {
  if (line) line->FlushOutput();
}

void FlushAllPending(const LocalKeys& keys, SerialLine* line) {
  FlushLineOutput(line);
  FlushAllInput(keys, line);
}

// The pause of one pass.

namespace {

// The screen and the line's output brought up to date.
void ShowAndSendPending(LocalConsole& local, SerialLine* line) {
  local.Flush();
  if (line) line->SendPending();
}

}  // namespace

void ReleaseTimeSlice(const KeySides& sides, bool keyTaken, int deadlineMs) {
  SerialLine* line = sides.line;
  ShowAndSendPending(sides.local, line);
  if (keyTaken) {
    sides.clock.Yield();
    return;
  }
  Keyboard& keyboard = sides.keys.keyboard;
  LocalConsole& local = sides.local;
  WaitSet set;
  set.WakeWithin(deadlineMs);
  keyboard.AddToWait(set);
  if (line) line->AddToWait(set);
  local.AddToWait(set);
  sides.clock.Wait(set);
  keyboard.TakeReady(set);
  if (line) line->TakeReady(set);
  local.TakeReady(set);
}

// The watches.

namespace {

// Overwrites the line above the cursor and puts the cursor back.
void PrintWarning(const Printer& print, std::string_view message) {
  PrintText(print, "\x1b[1A");
  PrintText(print, "\a\a");
  PrintText(print, std::string(message) + "\x1b[1B\x1b[" + NumberText(static_cast<int32_t>(message.size()), 0) + "D");
}

constexpr std::string_view kInactivityMessage = "Warning: Inactivity timeout in 60 sec.";
constexpr std::string_view kTimeLimitMessage = "Warning: Less then 2 minutes remaining for this call.";
static_assert(kInactivityMessage.size() == 38 && kTimeLimitMessage.size() == 53);

}  // namespace

void InactivityWarningStep(const Printer& print, const EventTimer& timer, bool& warned) {
  if (warned || ElapsedSecs(timer, print.watch.clock) < kInactivityWarning) return;
  warned = true;
  PrintWarning(print, kInactivityMessage);
}

void TimeLimitStep(const Printer& print, bool& warningShown) {
  if (!print.Flags().timeLimitOn) return;
  int16_t left = TimeRemaining(print.callTime, print.watch.clock.Now());
  if (left == 2 && !warningShown) {
    warningShown = true;
    PrintWarning(print, kTimeLimitMessage);
  } else if (left <= 0) {
    EndCall(print.watch.ending, CallEnding::kTimeLimit);
  }
}

void InactivityTimeoutStep(const Printer& print, const EventTimer& timer) {
  if (ElapsedSecs(timer, print.watch.clock) >= kInactivityLimit) EndCall(print.watch.ending, CallEnding::kInactivity);
}

int NextWatchDeadlineMs(Clock& clock, bool timeLimitOn, const EventTimer& timer, bool warned) {
  uint32_t elapsed = ElapsedTicks(timer, clock);
  WaitSet deadlines;
  if (!warned) deadlines.WakeWithin(MsUntilTicks(SecondsToTicks(kInactivityWarning), elapsed));
  deadlines.WakeWithin(MsUntilTicks(SecondsToTicks(kInactivityLimit), elapsed));
  if (timeLimitOn) deadlines.WakeWithin(MsToNextMinute(clock));
  return deadlines.timeoutMs;
}

KeyWaitWatches::KeyWaitWatches(const Printer& print, bool& timeWarningShown)
    : print_(print), timeWarningShown_(timeWarningShown) {
  StartTimerSecs(inactivity_, print.watch.clock, kInactivityLimit);
}

void KeyWaitWatches::Run() {
  InactivityWarningStep(print_, inactivity_, warned_);
  TimeLimitStep(print_, timeWarningShown_);
  InactivityTimeoutStep(print_, inactivity_);
}

int KeyWaitWatches::DeadlineMs() const {
  return NextWatchDeadlineMs(print_.watch.clock, print_.Flags().timeLimitOn, inactivity_, warned_);
}

// The wait.

namespace {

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

// Received bytes that are no key (0) one pass takes at most: the input
// buffer's worth, so that a flood still lets the watches run.
constexpr int kNoKeysPerPass = 5000;

// One pass's key intake: the local keyboard first, at most one key. The
// caller's 0 bytes that wait are all taken in the same pass, since they are
// no key. busy: the pass took something, so it must not block.
uint8_t TakeKey(Door& door, bool& usedBySysop, bool& busy) {
  if (LocalKeyWaiting(LocalKeysOf(door))) {
    LocalKey key = NextLocalKey(LocalKeysOf(door));
    door.flags.keyFromRemote = false;
    usedBySysop = door.platform.sysop.HandleHotKey(key);
    busy = true;
    if (usedBySysop) return 0;
    door.localKey = key;
    return key.code;
  }
  SerialLine* line = CallerLine(door);
  if (!line || !line->ByteWaiting()) return 0;
  uint8_t code = ReceiveRemoteByte(*line);
  for (int taken = 1; code == 0 && taken < kNoKeysPerPass && line->ByteWaiting(); ++taken) {
    code = ReceiveRemoteByte(*line);
  }
  busy = code != 0 || line->ByteWaiting();
  return code;
}

}  // namespace

uint8_t ReceiveRemoteByte(SerialLine& line) {
  uint8_t byte = line.ReceiveByte();
  if (line.PortStatus() != 0) line.FlushInput();
  return byte;
}

uint8_t KeyWaitLoop(Door& door) {
  for (;;) {
    door.flags.keyFromRemote = true;
    KeyWaitWatches watches(PrinterOf(door), door.timeWarningShown);
    bool usedBySysop = false;
    // The first pass does not block: what is due as the wait begins (a time
    // limit already reached, its two-minute warning) is not put off until
    // the next deadline.
    bool firstPass = true;
    // A hot key the sysop console takes starts the whole wait again.
    while (!usedBySysop) {
      CarrierWatchStep(CarrierWatchOf(door));
      door.platform.sysop.Refresh();
      bool busy = false;
      uint8_t code = TakeKey(door, usedBySysop, busy);
      if (code != 0) {
        // The pass that delivers a key gives no time slice away: what the
        // key sets off (at the closing pause, the end of the call) is not
        // put behind the other programs of a busy machine.
        ShowAndSendPending(door.platform.local, CallerLine(door));
      } else {
        ReleaseTimeSlice(KeySidesOf(door), busy || firstPass, watches.DeadlineMs());
      }
      firstPass = false;
      watches.Run();
      if (code != 0) return code;
    }
  }
}

namespace {

// A wake for something that brought no key (the monitor socket served, a
// telnet command on the line) waits again, but never past this: the wait
// lasts at least kEscapeWaitMs and at most a few ticks.
constexpr uint32_t kEscapeWaitTicks = 2;

// After the caller's ESC: whether anything more comes within kEscapeWaitMs.
// The door sleeps meanwhile, in the one wait; an end signal or a lost
// carrier ends it there.
bool MoreComesAfterEscape(const KeySides& sides, const CarrierWatch& watch) {
  Clock& clock = sides.clock;
  Keyboard& keyboard = sides.keys.keyboard;
  SerialLine* line = sides.line;
  const uint32_t start = clock.Ticks();
  while (!KeyOrByteWaiting(sides.keys, line)) {
    WaitSet set;
    set.WakeWithin(kEscapeWaitMs);
    keyboard.AddToWait(set);
    if (line) line->AddToWait(set);
    clock.Wait(set);
    keyboard.TakeReady(set);
    if (line) line->TakeReady(set);
    CarrierWatchStep(watch);
    const bool woken = std::any_of(set.fds.begin(), set.fds.begin() + set.count,
                                   [](const pollfd& fd) { return fd.revents != 0; });
    if (!woken || clock.Ticks() - start >= kEscapeWaitTicks) return KeyOrByteWaiting(sides.keys, line);
  }
  return true;
}

}  // namespace

uint8_t WaitKey(Door& door) {
  ActivityScope waiting(door.activity, door.platform.clock, monitor_wire::Activity::kWaitingForKey);
  uint8_t code = KeyWaitLoop(door);
  if (!door.flags.keyFromRemote || code != kEscape) return code;
  if (!MoreComesAfterEscape(KeySidesOf(door), CarrierWatchOf(door))) return kEscape;
  uint8_t second = KeyWaitLoop(door);
  if (second != '[') return second;
  return CursorKeyCode(KeyWaitLoop(door));
}

}  // namespace quillbrook
