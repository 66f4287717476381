#pragma once
#include <cstdint>

#include "door/door_flags.h"
#include "platform/system/clock.h"

namespace quillbrook {

// Minutes the caller has left: clock minutes since the call started, with
// the one midnight crossing from hour 23 to hour 0 recognised.
int16_t TimeRemaining(const CallTime& call, const LocalTime& now);

}  // namespace quillbrook
