/*
 * Converts between seconds, ticks and milliseconds in integers, and measures timers by the ticks
 * passed since their start.
 */
#include "platform/system/event_timer.h"

namespace quillbrook {

namespace {
// 18.2 ticks a second, as 182 ticks in 10 seconds, in integers.
constexpr uint64_t kTicksPerTenSeconds = 182;
}  // namespace

uint32_t SecondsToTicks(int32_t seconds) {
  if (seconds <= 0) return 0;
  // The product is taken in 64 bits, as it can pass 32; 60 seconds give 60 * 182 / 10 = 1092
  // ticks.
  return static_cast<uint32_t>(static_cast<uint64_t>(seconds) * kTicksPerTenSeconds / 10);
}

int MsUntilTicks(uint32_t target, uint32_t elapsed) {
  if (elapsed >= target) return 0;
  uint64_t ticks = target - elapsed;
  // Rounds up and adds one more millisecond: for 1 tick, 10181 / 182 gives 55, and the result is
  // 56.
  return static_cast<int>((ticks * 10000 + kTicksPerTenSeconds - 1) / kTicksPerTenSeconds) + 1;
}

// Parts of a second are not counted, so the result can be up to a second long.
int MsToNextMinute(Clock& clock) { return (60 - clock.Now().second) * 1000; }

void StartTimerSecs(EventTimer& timer, Clock& clock, int32_t seconds) {
  timer.startTick = clock.Ticks();
  timer.lengthTicks = SecondsToTicks(seconds);
}

// Unsigned subtraction keeps the count right across a wrap of the ticks.
uint32_t ElapsedTicks(const EventTimer& timer, Clock& clock) {
  return clock.Ticks() - timer.startTick;
}

int32_t ElapsedSecs(const EventTimer& timer, Clock& clock) {
  return static_cast<int32_t>(ElapsedTicks(timer, clock) * uint64_t{10} / kTicksPerTenSeconds);
}

bool TimerExpired(const EventTimer& timer, Clock& clock) {
  return ElapsedTicks(timer, clock) >= timer.lengthTicks;
}

void DelayMs(Clock& clock, uint32_t ms) { clock.SleepMs(ms); }

void DelayTicks(Clock& clock, uint32_t ticks) {
  // Rounds down: 8 ticks give 80000 / 182 = 439 ms.
  clock.SleepMs(static_cast<uint32_t>(ticks * uint64_t{10000} / kTicksPerTenSeconds));
}

}  // namespace quillbrook
