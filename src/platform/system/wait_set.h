#pragma once
// What one wait blocks on: descriptors with the events each waits for, and
// the latest time to wake. Whoever takes part in a wait (the line, the local
// keyboard, a node monitor, a program's pipes, the watches) adds its
// descriptors and lowers the deadline; Clock::Wait blocks on the whole set and
// fills in what it found ready.
#include <poll.h>

#include <array>
#include <cstddef>

namespace quillbrook {

struct WaitSet {
  static constexpr size_t kMaxDescriptors = 32;

  // The slot of the added descriptor, or -1 (fd negative, or the set full).
  int Add(int fd, short events) {
    if (fd < 0 || count == kMaxDescriptors) return -1;
    fds[count] = pollfd{fd, events, 0};
    return static_cast<int>(count++);
  }
  // What the wait found on a slot; nothing for slot -1.
  short Ready(int slot) const { return slot < 0 ? 0 : fds[static_cast<size_t>(slot)].revents; }
  // Wake no later than ms from now; negative leaves the deadline as it is.
  void WakeWithin(int ms) {
    if (ms >= 0 && (timeoutMs < 0 || ms < timeoutMs)) timeoutMs = ms;
  }

  std::array<pollfd, kMaxDescriptors> fds{};
  size_t count = 0;
  int timeoutMs = -1;  // -1: no deadline
};

}  // namespace quillbrook
