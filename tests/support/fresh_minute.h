#pragma once
// The door counts the caller's minutes by the clock's minutes: a test that
// checks a minute given or shown starts early in a minute, so that none is
// used while it runs (it has twenty seconds at least).
#include <unistd.h>

#include <ctime>

namespace quillbrook::testing {

inline void WaitForAFreshMinute() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  if (local.tm_sec >= 40) sleep(static_cast<unsigned>(61 - local.tm_sec));
}

}  // namespace quillbrook::testing
