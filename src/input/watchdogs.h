#pragma once
#include <cstdint>

#include "platform/system/event_timer.h"

namespace quillbrook {

struct Door;

constexpr int32_t kInactivityLimit = 180;    // seconds
constexpr int32_t kInactivityWarning = 120;  // seconds

// The minutes the caller has left at this moment.
int16_t TimeRemaining(Door& door);

// Hangs up (in a remote call) and ends the door with exit code 0.
[[noreturn]] void HangUpAndEnd(Door& door);

// A SIGHUP ends the door as a lost carrier, a SIGTERM or SIGINT as a
// hang-up.
void EndOnPendingSignal(Door& door);

// The watches of one pass of the wait loop, in the loop's order. Each may
// print or end the door.
void CarrierWatchStep(Door& door);
void InactivityWarningStep(Door& door, const EventTimer& timer, bool& warned);
void TimeLimitStep(Door& door);
void InactivityTimeoutStep(Door& door, const EventTimer& timer);

}  // namespace quillbrook
