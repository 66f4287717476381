#pragma once
// Everything that reads the time takes it from here, so tests can run the
// dates and the watchdogs on a fake clock.
#include <cstdint>

namespace quillbrook {

struct LocalTime {
  int year = 1980;
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int weekday = 0;  // 0 is Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// BIOS clock ticks: 18.2 per second.
constexpr double kTicksPerSecond = 18.2;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;             // local date and time
  virtual uint32_t Ticks() = 0;            // monotonic, 18.2 per second
  virtual void SleepMs(uint32_t ms) = 0;   // DelayMs
};

}  // namespace quillbrook
