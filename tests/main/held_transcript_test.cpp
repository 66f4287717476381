// The door's end with the local console as main makes it: a transcript on
// a pipe that does not read.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "call/exit.h"
#include "console/make_local_console.h"
#include "support/door_fixture.h"
#include "support/end_signals_installed.h"

namespace quillbrook {
namespace {

// The transcript that a pipe has not taken when the door ends gets one
// second more; a reader that comes back in it gets all of it, and another
// end signal cuts the second short.
TEST(DoorExit, HeldTranscriptGetsOneSecondMoreUnlessAnEndSignalComes) {
  enum class InTheSecond { kNobodyReads, kReaderComesBack, kEndSignal };
  struct Case {
    const char* name;
    InTheSecond then;
    bool allOut;
  } cases[] = {
      {"nobody reads", InTheSecond::kNobodyReads, false},
      {"the reader comes back", InTheSecond::kReaderComesBack, true},
      {"an end signal", InTheSecond::kEndSignal, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::DoorFixture fx;
    testing::EndSignalsInstalled handlers;
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    ASSERT_GT(fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096), 0);
    std::unique_ptr<ScreenConsole> local = MakeLocalConsole(LocalScreenTarget::kTranscript, pipeEnds[1]);
    Door door(Platform{fx.files, fx.clock, fx.environment, *local, fx.keyboard, fx.launcher, fx.lines,
                       fx.sysop});
    const std::string given(12 * 1024, 'x');
    for (char byte : given) local->WriteChar(static_cast<uint8_t>(byte));
    std::string read;
    fx.clock.onWait = [&](WaitSet&) {
      if (c.then == InTheSecond::kNobodyReads) return false;
      if (c.then == InTheSecond::kEndSignal) return raise(SIGTERM) == 0;
      char buffer[4096];
      for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) read.append(buffer, got);
      return true;
    };
    EXPECT_EQ(DoorExit(door, 0, std::nullopt), 0);
    const uint32_t waited = fx.clock.ticks;
    if (c.then == InTheSecond::kNobodyReads) {
      EXPECT_EQ(waited, SecondsToTicks(1));
    } else if (c.then == InTheSecond::kEndSignal) {
      EXPECT_EQ(waited, 0u);
      EXPECT_EQ(fx.clock.waits.size(), 1u);
    }
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) read.append(buffer, got);
    if (c.allOut) {
      EXPECT_EQ(read, given);
    } else {
      EXPECT_NE(read.find("[transcript cut: "), std::string::npos);
    }
    close(pipeEnds[0]);
    close(pipeEnds[1]);
  }
}

}  // namespace
}  // namespace quillbrook
