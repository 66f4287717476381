#include "platform/system/clock_linux.h"

#include <ctime>

namespace quillbrook {

LocalTime LinuxClock::Now() {
  time_t now = time(nullptr);
  struct tm parts {};
  localtime_r(&now, &parts);
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                   parts.tm_wday,        parts.tm_hour,    parts.tm_min,
                   parts.tm_sec};
}

uint32_t LinuxClock::Ticks() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  double seconds = static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
  return static_cast<uint32_t>(static_cast<uint64_t>(seconds * kTicksPerSecond));
}

void LinuxClock::SleepMs(uint32_t ms) {
  struct timespec wait {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0) {
  }
}

}  // namespace quillbrook
