#pragma once
// Waits for a state the test means, with a bound: true once `done` holds,
// false when it still does not after `ms` milliseconds.
#include <chrono>
#include <functional>
#include <thread>

namespace quillbrook::testing {

inline bool Within(int ms, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace quillbrook::testing
