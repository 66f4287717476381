#include "door/long_phase.h"

#include <cstdint>

#include "door/carrier_watch.h"
#include "door/door.h"

namespace quillbrook {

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
  };
}

}  // namespace quillbrook
