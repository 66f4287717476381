#pragma once
// A clock the test sets: local time and ticks by hand, sleeps recorded (and
// let pass on the ticks), and optionally ticks that move on every reading so
// that loops bounded by ticks end.
#include <cstdint>
#include <vector>

#include "platform/system/clock.h"

namespace quillbrook::testing {

class FakeClock : public Clock {
 public:
  LocalTime Now() override { return now; }
  uint32_t Ticks() override {
    uint32_t reading = ticks;
    ticks += ticksPerReading;
    return reading;
  }
  void SleepMs(uint32_t ms) override {
    sleeps.push_back(ms);
    if (sleepsAdvanceTicks) AdvanceMs(ms);
  }

  void AdvanceTicks(uint32_t count) { ticks += count; }
  void AdvanceSeconds(uint32_t seconds) { AdvanceMs(seconds * 1000); }
  // 18.2 ticks a second; the part of a tick left over is kept for the next.
  void AdvanceMs(uint64_t ms) {
    uint64_t tenthMsTicks = leftover_ + ms * 182;
    ticks += static_cast<uint32_t>(tenthMsTicks / 10000);
    leftover_ = tenthMsTicks % 10000;
  }
  uint64_t TotalSleptMs() const {
    uint64_t total = 0;
    for (uint32_t ms : sleeps) total += ms;
    return total;
  }

  LocalTime now{1996, 12, 21, 6, 10, 0, 0};
  uint32_t ticks = 0;
  uint32_t ticksPerReading = 0;
  bool sleepsAdvanceTicks = true;
  std::vector<uint32_t> sleeps;

 private:
  uint64_t leftover_ = 0;
};

}  // namespace quillbrook::testing
