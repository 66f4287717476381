#include "door/carrier_watch.h"

#include "door/door.h"
#include "door/ending.h"

namespace quillbrook {

void EndOnPendingSignal(Door& door) { EndAs(door, PendingSignalEnd()); }

void EndAs(Door& door, SignalEnd end) {
  switch (end) {
    case SignalEnd::kNone: return;
    case SignalEnd::kLostCarrier: EndCall(door, CallEnding::kLostCarrier);
    case SignalEnd::kTerminate: EndCall(door, CallEnding::kHangUp);
  }
}

void CarrierWatchStep(Door& door) {
  EndOnPendingSignal(door);
  if (!door.flags.carrierWatch || !door.port) return;
  door.carrierAskedAtMs = door.platform.clock.CoarseMilliseconds();
  door.printedSinceCarrierAsked = 0;
  if (!door.port->CarrierPresent()) EndCall(door, CallEnding::kLostCarrier);
}

void PrintCarrierStep(Door& door) {
  if (door.flags.carrierWatch && door.port && door.printedSinceCarrierAsked < kPrintedPerCarrierQuestion &&
      door.platform.clock.CoarseMilliseconds() == door.carrierAskedAtMs) {
    EndOnPendingSignal(door);
    return;
  }
  CarrierWatchStep(door);
}

}  // namespace quillbrook
