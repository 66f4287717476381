#include "platform/system/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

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

// A signal after the first decides nothing, but it still wakes the wait
// and is counted, so that it cuts a wait of the exit short.
TEST(EndSignals, EveryEndSignalWakesTheWaitAndIsCounted) {
  testing::EndSignalsInstalled handlers;
  const int before = EndSignalsCame();
  raise(SIGHUP);
  DrainEndSignalDescriptor();
  raise(SIGTERM);
  pollfd wake{EndSignalDescriptor(), POLLIN, 0};
  EXPECT_EQ(poll(&wake, 1, 0), 1);
  EXPECT_EQ(EndSignalsCame(), before + 2);
  EXPECT_EQ(PendingSignalEnd(), SignalEnd::kLostCarrier);
}

}  // namespace
}  // namespace quillbrook
