#pragma once
// The door's end-signal handlers for the length of one test: nothing is
// pending before or after it, and the test program's own handlers are back
// afterwards.
#include <signal.h>

#include <array>

#include "platform/system/signals.h"

namespace quillbrook::testing {

class EndSignalsInstalled {
 public:
  EndSignalsInstalled() {
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], nullptr, &saved_[i]);
    InstallEndSignalHandlers();
  }
  ~EndSignalsInstalled() {
    InstallEndSignalHandlers();
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &saved_[i], nullptr);
  }
  EndSignalsInstalled(const EndSignalsInstalled&) = delete;
  EndSignalsInstalled& operator=(const EndSignalsInstalled&) = delete;

 private:
  static constexpr std::array<int, 4> kSignals = {SIGHUP, SIGTERM, SIGINT, SIGPIPE};
  std::array<struct sigaction, 4> saved_{};
};

}  // namespace quillbrook::testing
