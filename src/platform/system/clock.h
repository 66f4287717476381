#pragma once
// Everything that reads the time takes it from here, so tests can run the
// dates and the watchdogs on a fake clock.
#include <cstdint>

#include "platform/system/wait_set.h"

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
  virtual uint64_t Milliseconds() = 0;     // monotonic, for what is done at most so often
  // The same in steps of up to a few milliseconds, for what is done on
  // every print at most about so often: it costs a fraction of a reading of
  // the millisecond.
  virtual uint64_t CoarseMilliseconds() { return Milliseconds(); }
  // The sleep of DelayMs (event_timer.h); an ending signal cuts it short.
  virtual void SleepMs(uint32_t ms) = 0;
  // The door's one blocking wait: until a descriptor of the set is ready,
  // an ending signal (SIGHUP, SIGTERM, SIGINT) arrives or the set's deadline
  // has passed. Fills in the set's revents.
  virtual void Wait(WaitSet& set) = 0;
  // Gives the processor to whatever else is ready to run, and goes on at
  // once when nothing is: between two passes of a loop that has work.
  virtual void Yield() = 0;
};

}  // namespace quillbrook
