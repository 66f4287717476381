#include "platform/system/clock_linux.h"

#include <poll.h>
#include <sched.h>

#include <cerrno>
#include <ctime>

#include "platform/system/signals.h"

namespace quillbrook {

namespace {

uint64_t MonotonicMs(clockid_t clock = CLOCK_MONOTONIC) {
  struct timespec now {};
  clock_gettime(clock, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec / 1000000);
}

}  // namespace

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

uint64_t LinuxClock::Milliseconds() { return MonotonicMs(); }

// The kernel's time of its last clock tick: read without asking the
// processor's clock.
uint64_t LinuxClock::CoarseMilliseconds() { return MonotonicMs(CLOCK_MONOTONIC_COARSE); }

void LinuxClock::Yield() { sched_yield(); }

void LinuxClock::SleepMs(uint32_t ms) {
  WaitSet nothing;
  nothing.WakeWithin(static_cast<int>(ms));
  Wait(nothing);
}

// The signal pipe takes the slot after the caller's descriptors: a signal
// that came in since the pipe was last drained ends the wait at once, also
// one that came just before the poll(). An interrupted poll() goes on with
// what is left of the time.
void LinuxClock::Wait(WaitSet& set) {
  for (size_t i = 0; i < set.count; ++i) set.fds[i].revents = 0;
  size_t callerCount = set.count;
  pollfd fds[WaitSet::kMaxDescriptors + 1];
  for (size_t i = 0; i < callerCount; ++i) fds[i] = set.fds[i];
  nfds_t count = callerCount;
  int signalFd = EndSignalDescriptor();
  if (signalFd >= 0) fds[count++] = pollfd{signalFd, POLLIN, 0};
  uint64_t deadline = MonotonicMs() + static_cast<uint64_t>(set.timeoutMs < 0 ? 0 : set.timeoutMs);
  for (;;) {
    int timeout = -1;
    if (set.timeoutMs >= 0) {
      uint64_t now = MonotonicMs();
      timeout = now >= deadline ? 0 : static_cast<int>(deadline - now);
    }
    int ready = poll(fds, count, timeout);
    if (ready >= 0 || errno != EINTR) break;
  }
  if (signalFd >= 0) DrainEndSignalDescriptor();
  for (size_t i = 0; i < callerCount; ++i) set.fds[i].revents = fds[i].revents;
}

}  // namespace quillbrook
