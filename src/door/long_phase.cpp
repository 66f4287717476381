#include "door/long_phase.h"

#include <cstdint>

#include "door/carrier_watch.h"
#include "door/door.h"
#include "door/local_keys.h"

namespace quillbrook {

namespace {

// What the door printed before the phase, or in it, is shown: the caller
// gets what the line holds back (a TCP connection's partial segment), the
// presenters draw the local screen, and with it the monitors are served.
void ShowWhatWasPrinted(Door& door) {
  if (SerialLine* line = CallerLine(door)) line->SendPending();
  door.platform.local.Flush();
}

}  // namespace

std::function<void()> LongPhaseCheck(Door& door) {
  Clock& clock = door.platform.clock;
  return [&door, &clock, askedAt = clock.Ticks() - 1]() mutable {
    uint32_t now = clock.Ticks();
    if (now == askedAt) {
      EndOnPendingSignal(door);
      return;
    }
    askedAt = now;
    CarrierWatchStep(door);
    TakeKeysOutsideAWait(door);
    ShowWhatWasPrinted(door);
  };
}

}  // namespace quillbrook
