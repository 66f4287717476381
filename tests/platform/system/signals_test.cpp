#include "platform/system/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <chrono>

#include "platform/system/clock_linux.h"
#include "support/end_signals_installed.h"

namespace quillbrook {
namespace {

// The BBS sends SIGHUP when the caller hangs up and SIGTERM after it: the
// first one decides what kind of end it is.
TEST(EndSignals, TheFirstEndSignalIsTheOneRemembered) {
  struct Case {
    int first, second;
    SignalEnd remembered;
  } cases[] = {
      {SIGHUP, SIGTERM, SignalEnd::kLostCarrier},
      {SIGTERM, SIGHUP, SignalEnd::kTerminate},
      {SIGINT, SIGHUP, SignalEnd::kTerminate},
      {SIGHUP, SIGINT, SignalEnd::kLostCarrier},
  };
  for (const Case& c : cases) {
    testing::EndSignalsInstalled handlers;
    EXPECT_EQ(PendingSignalEnd(), SignalEnd::kNone);
    raise(c.first);
    raise(c.second);
    EXPECT_EQ(PendingSignalEnd(), c.remembered) << c.first << " then " << c.second;
  }
}

// On the way out, long after the first end signal was taken, the BBS's
// next one still ends a sleep at once (it would last 10 s) and is counted.
TEST(EndSignals, EveryEndSignalEndsTheWaitThatRuns) {
  testing::EndSignalsInstalled handlers;
  LinuxClock clock;
  raise(SIGHUP);
  clock.SleepMs(1);  // takes the first signal's wake-up
  raise(SIGTERM);
  auto before = std::chrono::steady_clock::now();
  clock.SleepMs(10000);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  EXPECT_EQ(EndSignalsReceived(), 2);
  EXPECT_EQ(PendingSignalEnd(), SignalEnd::kLostCarrier);
}

}  // namespace
}  // namespace quillbrook
