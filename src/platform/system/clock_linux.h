/*
 * Implements Clock on Linux system clocks and poll; SleepMs is a Wait on an empty set with a
 * timeout.
 */
#pragma once
#include "platform/system/clock.h"

namespace quillbrook {

class LinuxClock : public Clock {
 public:
  LocalTime Now() override;
  uint32_t Ticks() override;
  uint64_t Milliseconds() override;
  uint64_t CoarseMilliseconds() override;
  void SleepMs(uint32_t ms) override;
  void Wait(WaitSet& set) override;
  void Yield() override;
};

}  // namespace quillbrook
