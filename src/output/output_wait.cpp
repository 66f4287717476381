/*
 * Blocks until the caller's line can take a byte, checking on each wake for a lost carrier, a
 * pending signal, the time limit and a line held too long, in that order.
 */
#include "output/output_wait.h"

#include "door/carrier_watch.h"
#include "door/door.h"
#include "door/ending.h"
#include "door/time_remaining.h"
#include "platform/system/event_timer.h"

namespace quillbrook {

namespace {

// The endings that come while the line is held print locally only.
[[noreturn]] void EndWithLineHeld(Door& door, CallEnding ending) {
  // Must be set before the call ends: it makes later prints skip the caller's line, where the
  // ending's text would wait for room again.
  door.output.lineHeld = true;
  EndCall(door, ending);
}

}  // namespace

bool WaitForRoom(Door& door) {
  Clock& clock = door.platform.clock;
  SerialLine& port = *door.port;
  EventTimer held;
  StartTimerSecs(held, clock, kLineHeldLimitSecs);
  while (!port.CanSend()) {
    if (door.flags.carrierWatch && !port.CarrierPresent()) return false;
    EndOnPendingSignal(door);
    if (door.flags.timeLimitOn && TimeRemaining(door) <= 0) EndWithLineHeld(door, CallEnding::kTimeLimit);
    if (TimerExpired(held, clock)) EndWithLineHeld(door, CallEnding::kInactivity);
    WaitSet set;
    set.WakeWithin(MsUntilTicks(held.lengthTicks, ElapsedTicks(held, clock)));
    // Without this wake-up a silent line could sleep past the moment the time limit runs out.
    if (door.flags.timeLimitOn) set.WakeWithin(MsToNextMinute(clock));
    port.AddToWait(set);
    door.platform.local.AddToWait(set);
    clock.Wait(set);
    port.TakeReady(set);
    door.platform.local.TakeReady(set);
  }
  return true;
}

}  // namespace quillbrook
