#include "door/long_phase.h"

#include <gtest/gtest.h>

#include "support/door_fixture.h"

namespace quillbrook {
namespace {

// Between the steps of a long phase, once a clock tick: the carrier is
// asked, and what was printed goes out, to the caller (nothing is held back
// in the line for the phase's end) and to the local screen's presenters.
TEST(LongPhaseCheck, OnceATickTheCallerAndTheScreenGetWhatWasPrinted) {
  testing::DoorFixture fx;
  auto fake = std::make_unique<testing::FakeSerialLine>();
  testing::FakeSerialLine& line = *fake;
  fx.door.port = std::move(fake);
  fx.door.flags.localMode = false;
  fx.door.flags.carrierWatch = true;
  std::function<void()> check = LongPhaseCheck(fx.door);
  struct Step {
    char printed;
    uint32_t ticksBefore;
    const char* pushed;
    int flushes;
    int carrierChecks;
  } steps[] = {
      {'a', 0, "a", 1, 1},   // the phase's first step
      {'b', 0, "a", 1, 1},   // the same tick: signals only
      {'c', 1, "abc", 2, 2}, // the next tick
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.printed);
    line.SendByte(static_cast<uint8_t>(step.printed));
    fx.clock.AdvanceTicks(step.ticksBefore);
    check();
    EXPECT_EQ(line.pushed, step.pushed);
    EXPECT_EQ(fx.console.flushes, step.flushes);
    EXPECT_EQ(line.carrierChecks, step.carrierChecks);
  }
}

}  // namespace
}  // namespace quillbrook
