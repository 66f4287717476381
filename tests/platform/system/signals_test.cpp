#include "platform/system/signals.h"

#include <gtest/gtest.h>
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

}  // namespace
}  // namespace quillbrook
