#include "input/wait_key.h"

#include <algorithm>
#include <string_view>

#include "door/activity.h"
#include "door/carrier_watch.h"
#include "door/door.h"
#include "door/ending.h"
#include "door/time_remaining.h"
#include "output/formatting.h"
#include "output/output_path.h"
#include "platform/system/ascii.h"

namespace quillbrook {

// Local keys.

uint8_t ReadLocalKey(Keyboard& keyboard) { return TakeLocalKey(keyboard).code; }

bool LocalEscapeTyped(Door& door) {
  bool escape = false;
  while (LocalKeyWaiting(door)) {
    const LocalKey key = NextLocalKey(door);
    escape = escape || (!key.extended && key.code == kEscape);
  }
  return escape;
}

// What waits on both sides.

bool KeyOrByteWaiting(Door& door) {
  if (LocalKeyWaiting(door)) return true;
  SerialLine* line = CallerLine(door);
  return line && line->ByteWaiting();
}

void FlushAllInput(Door& door) {
  door.keptKeys.clear();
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

// The screen and the line's output brought up to date.
void ShowAndSendPending(Door& door) {
  door.platform.local.Flush();
  if (SerialLine* line = CallerLine(door)) line->SendPending();
}

}  // namespace

void ReleaseTimeSlice(Door& door, bool keyTaken, int deadlineMs) {
  ShowAndSendPending(door);
  SerialLine* line = CallerLine(door);
  if (keyTaken) {
    door.platform.clock.Yield();
    return;
  }
  Keyboard& keyboard = door.platform.keyboard;
  LocalConsole& local = door.platform.local;
  WaitSet set;
  set.WakeWithin(deadlineMs);
  keyboard.AddToWait(set);
  if (line) line->AddToWait(set);
  local.AddToWait(set);
  door.platform.clock.Wait(set);
  keyboard.TakeReady(set);
  if (line) line->TakeReady(set);
  local.TakeReady(set);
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
    EndCall(EndingOf(door), CallEnding::kTimeLimit);
  }
}

void InactivityTimeoutStep(Door& door, const EventTimer& timer) {
  if (ElapsedSecs(timer, door.platform.clock) >= kInactivityLimit) EndCall(EndingOf(door), CallEnding::kInactivity);
}

int NextWatchDeadlineMs(Door& door, const EventTimer& timer, bool warned) {
  Clock& clock = door.platform.clock;
  uint32_t elapsed = ElapsedTicks(timer, clock);
  WaitSet deadlines;
  if (!warned) deadlines.WakeWithin(MsUntilTicks(SecondsToTicks(kInactivityWarning), elapsed));
  deadlines.WakeWithin(MsUntilTicks(SecondsToTicks(kInactivityLimit), elapsed));
  if (door.flags.timeLimitOn) deadlines.WakeWithin(MsToNextMinute(clock));
  return deadlines.timeoutMs;
}

KeyWaitWatches::KeyWaitWatches(Door& door) : door_(door) {
  StartTimerSecs(inactivity_, door.platform.clock, kInactivityLimit);
}

void KeyWaitWatches::Run() {
  InactivityWarningStep(door_, inactivity_, warned_);
  TimeLimitStep(door_);
  InactivityTimeoutStep(door_, inactivity_);
}

int KeyWaitWatches::DeadlineMs() const { return NextWatchDeadlineMs(door_, inactivity_, warned_); }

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
  if (LocalKeyWaiting(door)) {
    LocalKey key = NextLocalKey(door);
    door.flags.keyFromRemote = false;
    usedBySysop = door.platform.sysop.HandleHotKey(key);
    busy = true;
    if (usedBySysop) return 0;
    door.localKey = key;
    return key.code;
  }
  SerialLine* line = CallerLine(door);
  if (!line || !line->ByteWaiting()) return 0;
  uint8_t code = ReceiveRemoteByte(door);
  for (int taken = 1; code == 0 && taken < kNoKeysPerPass && line->ByteWaiting(); ++taken) {
    code = ReceiveRemoteByte(door);
  }
  busy = code != 0 || line->ByteWaiting();
  return code;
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
    KeyWaitWatches watches(door);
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
        ShowAndSendPending(door);
      } else {
        ReleaseTimeSlice(door, busy || firstPass, watches.DeadlineMs());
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
bool MoreComesAfterEscape(Door& door) {
  Clock& clock = door.platform.clock;
  Keyboard& keyboard = door.platform.keyboard;
  SerialLine* line = CallerLine(door);
  const uint32_t start = clock.Ticks();
  while (!KeyOrByteWaiting(door)) {
    WaitSet set;
    set.WakeWithin(kEscapeWaitMs);
    keyboard.AddToWait(set);
    if (line) line->AddToWait(set);
    clock.Wait(set);
    keyboard.TakeReady(set);
    if (line) line->TakeReady(set);
    CarrierWatchStep(CarrierWatchOf(door));
    const bool woken = std::any_of(set.fds.begin(), set.fds.begin() + set.count,
                                   [](const pollfd& fd) { return fd.revents != 0; });
    if (!woken || clock.Ticks() - start >= kEscapeWaitTicks) return KeyOrByteWaiting(door);
  }
  return true;
}

}  // namespace

uint8_t WaitKey(Door& door) {
  ActivityScope waiting(door.activity, door.platform.clock, monitor_wire::Activity::kWaitingForKey);
  uint8_t code = KeyWaitLoop(door);
  if (!door.flags.keyFromRemote || code != kEscape) return code;
  if (!MoreComesAfterEscape(door)) return kEscape;
  uint8_t second = KeyWaitLoop(door);
  if (second != '[') return second;
  return CursorKeyCode(KeyWaitLoop(door));
}

}  // namespace quillbrook
