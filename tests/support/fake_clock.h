#pragma once
// A clock the test sets: local time and ticks by hand, sleeps recorded (and
// let pass on the ticks), and optionally ticks that move on every reading so
// that loops bounded by ticks end.
#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <functional>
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

  // Real descriptors in the set are polled for real, for at most 100 ms;
  // when none is ready, onWait runs and the clock moves on to the set's
  // deadline (a minute when it has none).
  void Wait(WaitSet& set) override {
    waits.push_back(set.timeoutMs);
    if (set.count > 0) {
      int realMs = set.timeoutMs < 0 ? 100 : std::min(set.timeoutMs, 100);
      if (poll(set.fds.data(), set.count, realMs) > 0) return;
    }
    if (onWait && onWait(set)) return;
    AdvanceMs(set.timeoutMs < 0 ? 60000 : static_cast<uint64_t>(set.timeoutMs));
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
  std::vector<int> waits;  // the deadline of every Wait, in ms (-1: none)
  // Runs in a Wait that found no real descriptor ready; true when it made
  // something ready, so that no time passes.
  std::function<bool(WaitSet&)> onWait;

 private:
  uint64_t leftover_ = 0;
};

}  // namespace quillbrook::testing
