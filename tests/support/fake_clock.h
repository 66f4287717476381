#pragma once
// A clock the test sets: local time and ticks by hand, sleeps recorded (and
// let pass on the clock), and optionally ticks that move on every reading so
// that loops bounded by ticks end. Time that passes moves the ticks and the
// local time alike, as on the machine.
#include <poll.h>

#include <algorithm>
#include <chrono>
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
    AdvanceTicks(ticksPerReading);
    return reading;
  }
  // The time the ticks and what is left over of the last one make.
  uint64_t Milliseconds() override { return (uint64_t{ticks} * kUnitsPerTick + tickLeftover_) / kUnitsPerMs; }
  void SleepMs(uint32_t ms) override {
    sleeps.push_back(ms);
    if (sleepsAdvanceTicks) AdvanceMs(ms);
  }

  // No time passes: the fake runs alone.
  void Yield() override { ++yields; }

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

  void AdvanceTicks(uint32_t count) {
    ticks += count;
    AdvanceLocalTime(uint64_t{count} * kUnitsPerTick);
  }
  void AdvanceSeconds(uint32_t seconds) { AdvanceMs(uint64_t{seconds} * 1000); }
  // 18.2 ticks a second; the part of a tick left over is kept for the next.
  void AdvanceMs(uint64_t ms) {
    uint64_t units = tickLeftover_ + ms * kUnitsPerMs;
    ticks += static_cast<uint32_t>(units / kUnitsPerTick);
    tickLeftover_ = units % kUnitsPerTick;
    AdvanceLocalTime(ms * kUnitsPerMs);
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
  int yields = 0;
  std::vector<int> waits;  // the deadline of every Wait, in ms (-1: none)
  // Runs in a Wait that found no real descriptor ready; true when it made
  // something ready, so that no time passes.
  std::function<bool(WaitSet&)> onWait;

 private:
  // One unit is 1/182 ms: a millisecond is 182 of them, a tick 10000.
  static constexpr uint64_t kUnitsPerMs = 182;
  static constexpr uint64_t kUnitsPerTick = 10000;
  static constexpr uint64_t kUnitsPerSecond = 1000 * kUnitsPerMs;

  // The local time moves in whole seconds; the rest is kept for the next.
  void AdvanceLocalTime(uint64_t units) {
    using namespace std::chrono;
    uint64_t total = timeLeftover_ + units;
    timeLeftover_ = total % kUnitsPerSecond;
    const auto passed = seconds(static_cast<int64_t>(total / kUnitsPerSecond));
    if (passed.count() == 0) return;
    const sys_days day{year{now.year} / now.month / now.day};
    const sys_seconds then = day + hours(now.hour) + minutes(now.minute) + seconds(now.second) + passed;
    const sys_days newDay = floor<days>(then);
    const year_month_day date{newDay};
    const hh_mm_ss time{then - newDay};
    const int64_t daysOn = (newDay - day).count();
    now.year = static_cast<int>(date.year());
    now.month = static_cast<int>(static_cast<unsigned>(date.month()));
    now.day = static_cast<int>(static_cast<unsigned>(date.day()));
    now.weekday = static_cast<int>((now.weekday + daysOn) % 7);
    now.hour = static_cast<int>(time.hours().count());
    now.minute = static_cast<int>(time.minutes().count());
    now.second = static_cast<int>(time.seconds().count());
  }

  uint64_t tickLeftover_ = 0;
  uint64_t timeLeftover_ = 0;
};

}  // namespace quillbrook::testing
