#include "door/long_phase.h"

#include <signal.h>

#include <gtest/gtest.h>

#include "door/ending.h"
#include "support/door_fixture.h"
#include "support/end_signals_installed.h"
#include "support/fake_node_monitor.h"

namespace quillbrook {
namespace {

// Between the steps of a long phase, once a clock tick: the carrier is
// asked, and what was printed goes out, to the caller (nothing is held back
// in the line for the phase's end) and to the local screen's presenters.
TEST(LongPhaseCheck, OnceATickTheCallerAndTheScreenGetWhatWasPrinted) {
  testing::DoorFixture fx;
  testing::FakeSerialLine& line = fx.MakeCallRemote();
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

// The clock is read only every so many steps, however many: an ending
// signal is still acted on at the very step it comes in.
TEST(LongPhaseCheck, ASignalEndsThePhaseAtTheStepItComesIn) {
  testing::DoorFixture fx;
  testing::EndSignalsInstalled signals;
  std::function<void()> check = LongPhaseCheck(fx.door);
  for (int step = 0; step < 1000; ++step) check();  // a clock that stands: the most steps between points
  raise(SIGTERM);
  EXPECT_THROW(check(), CallEnd);
}

// The node's monitors are served at the first point of each millisecond,
// and only then; steps that grow slow make every step a point soon.
TEST(LongPhaseCheck, MonitorsAreServedEachMillisecondAndSlowStepsAreCheckedSoon) {
  testing::DoorFixture fx;
  testing::FakeNodeMonitor monitor;
  Door door(Platform{fx.files, fx.clock, fx.environment, fx.console, fx.keyboard, fx.launcher, fx.lines, fx.sysop,
                     monitor, fx.errors});
  std::function<void()> check = LongPhaseCheck(door);
  for (int step = 0; step < 2000; ++step) check();
  EXPECT_EQ(monitor.keyQuestions, 0) << "served with no millisecond gone by";
  fx.clock.AdvanceMs(1);
  int steps = 0;
  while (monitor.keyQuestions == 0 && steps < 1000) check(), ++steps;
  EXPECT_EQ(monitor.keyQuestions, 1);
  EXPECT_LE(steps, 256) << "steps from the millisecond's start to the point that served it";
  // Steps of 5 ms: a handful of points bring the count of steps between
  // them down to one, and from then on each step is a point that serves the
  // monitors or, at a new tick, asks the carrier and shows the screen.
  for (int step = 0; step < 300; ++step) fx.clock.AdvanceMs(5), check();
  const int pointsBefore = monitor.keyQuestions + fx.console.flushes;
  for (int step = 0; step < 20; ++step) fx.clock.AdvanceMs(5), check();
  EXPECT_EQ(monitor.keyQuestions + fx.console.flushes - pointsBefore, 20);
}

// The sysop's keys at a check point: a hot key that ends the call goes to
// the console at once, past the keys typed before it; the others are kept,
// in the order typed, for the next wait. A console busy with a hot key of
// its own (a chat showing its screen) leaves the key for that one's wait.
TEST(LongPhaseCheck, AKeyThatEndsTheCallActsThereTheOthersAreKept) {
  constexpr uint8_t kF1 = 187, kAltH = 163;
  struct Case {
    const char* name;
    bool consoleBusy;
    std::vector<uint8_t> offered;
    std::vector<uint8_t> kept;
  } cases[] = {
      {"at a check point", false, {kAltH}, {kF1, 'x', 'y'}},
      {"a hot key running", true, {kAltH}, {kF1, 'x', kAltH, 'y'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::DoorFixture fx;
    fx.sysop.endingKeys = {kAltH};
    if (!c.consoleBusy) fx.sysop.hotKeys = {kAltH};
    fx.keyboard.keys = {0, 59, 'x', 0, 35, 'y'};
    LongPhaseCheck(fx.door)();
    EXPECT_EQ(fx.sysop.offered, c.offered);
    std::vector<uint8_t> kept;
    for (const LocalKey& key : fx.door.keptKeys) kept.push_back(key.code);
    EXPECT_EQ(kept, c.kept);
    EXPECT_TRUE(fx.keyboard.keys.empty());
  }
}

}  // namespace
}  // namespace quillbrook
