#pragma once
// Waiting for a state with a generous bound, asking again every 20 ms.
#include <chrono>
#include <functional>
#include <thread>

namespace quillbrook::testing {

// True as soon as done() is, false when the time is up first.
inline bool Within(int ms, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace quillbrook::testing
