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
  if (door.flags.carrierWatch && door.port && !door.port->CarrierPresent()) {
    EndCall(door, CallEnding::kLostCarrier);
  }
}

}  // namespace quillbrook
