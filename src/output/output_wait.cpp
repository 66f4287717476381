#include "output/output_wait.h"

#include <algorithm>

#include "door/carrier_watch.h"
#include "door/ending.h"
#include "door/time_remaining.h"
#include "platform/system/signals.h"
#include "platform/system/event_timer.h"

namespace quillbrook {

namespace {

// The endings that come while the line is held print locally only.
[[noreturn]] void EndWithLineHeld(const Printer& print, CallEnding ending) {
  print.output.lineHeld = true;
  EndCall(print.watch.ending, ending);
}

// A device may report room only in large steps (a Unix socket, once three
// quarters of its buffer are free: minutes for a slow reader), though it
// takes bytes all the while: the line is tried again this often, so that a
// caller who reads slowly is seen to read.
constexpr int kRetryMs = 1000;

}  // namespace

// The wait lasts only while the line takes no byte: as soon as it takes one
// there is room, and the next wait starts its count afresh.
bool WaitForRoom(const Printer& print) {
  Clock& clock = print.watch.clock;
  SerialLine& port = *print.watch.port;
  const uint32_t startTick = clock.Ticks();
  const uint32_t heldTicks = SecondsToTicks(kLineHeldLimitSecs);
  const uint32_t stoppedTicks = SecondsToTicks(kLineStoppedSecs);
  while (!port.CanSend()) {
    if (print.Flags().carrierWatch && !port.CarrierPresent()) return false;
    EndOnPendingSignal(print.watch.ending);
    const uint32_t waited = clock.Ticks() - startTick;
    const bool timeUp = print.Flags().timeLimitOn && TimeRemaining(print.callTime, clock.Now()) <= 0;
    if (timeUp && waited >= stoppedTicks) EndWithLineHeld(print, CallEnding::kTimeLimit);
    if (waited >= heldTicks) EndWithLineHeld(print, CallEnding::kInactivity);
    WaitSet set;
    set.WakeWithin(kRetryMs);
    set.WakeWithin(MsUntilTicks(heldTicks, waited));
    // The time limit has something to say once the line has stopped and
    // the time is up, whichever comes later.
    int stoppedMs = MsUntilTicks(stoppedTicks, waited);
    if (timeUp) set.WakeWithin(stoppedMs);
    if (print.Flags().timeLimitOn && !timeUp) set.WakeWithin(std::max(stoppedMs, MsToNextMinute(clock)));
    port.AddToWait(set);
    print.local.AddToWait(set);
    clock.Wait(set);
    port.TakeReady(set);
    print.local.TakeReady(set);
  }
  return true;
}

void WaitUntilSent(const Printer& print) {
  SerialLine* line = print.CallerLine();
  if (!line || print.output.lineHeld) return;
  Clock& clock = print.watch.clock;
  const int signalsBefore = EndSignalsReceived();
  const uint32_t stoppedTicks = SecondsToTicks(kLineStoppedSecs);
  line->SendPending();
  size_t held = line->OutputHeld();
  uint32_t takenAt = clock.Ticks();
  while (held > 0 && EndSignalsReceived() == signalsBefore) {
    if (print.Flags().carrierWatch && !line->CarrierPresent()) return;
    const uint32_t waited = clock.Ticks() - takenAt;
    if (waited >= stoppedTicks) return;
    WaitSet set;
    set.WakeWithin(kRetryMs);
    set.WakeWithin(MsUntilTicks(stoppedTicks, waited));
    line->AddToWait(set);
    print.local.AddToWait(set);
    clock.Wait(set);
    line->TakeReady(set);
    print.local.TakeReady(set);
    line->SendPending();
    const size_t now = line->OutputHeld();
    if (now < held) takenAt = clock.Ticks();
    held = now;
  }
}

}  // namespace quillbrook
