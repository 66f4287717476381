#pragma once
// Event timers on clock ticks (18.2 a second) and delays.
#include <cstdint>

#include "platform/system/clock.h"

namespace quillbrook {

struct EventTimer {
  uint32_t startTick = 0;
  uint32_t lengthTicks = 0;
};

// Starts the timer now, to run out after the given seconds.
void StartTimerSecs(EventTimer& timer, Clock& clock, int32_t seconds);
// Whole seconds since the timer was started.
int32_t ElapsedSecs(const EventTimer& timer, Clock& clock);
uint32_t ElapsedTicks(const EventTimer& timer, Clock& clock);
bool TimerExpired(const EventTimer& timer, Clock& clock);

uint32_t SecondsToTicks(int32_t seconds);
// Milliseconds until `elapsed` reaches `target` ticks, rounded up so that
// a wait that long finds the tick reached; 0 when it already has.
int MsUntilTicks(uint32_t target, uint32_t elapsed);
// Milliseconds until the local clock's minute next changes.
int MsToNextMinute(Clock& clock);

void DelayMs(Clock& clock, uint32_t ms);
// A delay of whole ticks, as the hang-up's 8 ticks.
void DelayTicks(Clock& clock, uint32_t ticks);

}  // namespace quillbrook
