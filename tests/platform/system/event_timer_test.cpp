#include "platform/system/event_timer.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"

namespace quillbrook {
namespace {

using testing::FakeClock;

TEST(EventTimer, CountsSecondsOfTicks) {
  FakeClock clock;
  clock.ticks = 5000;
  EventTimer timer;
  StartTimerSecs(timer, clock, 180);
  EXPECT_EQ(ElapsedSecs(timer, clock), 0);
  clock.AdvanceTicks(18);  // not yet a second at 18.2 a second
  EXPECT_EQ(ElapsedSecs(timer, clock), 0);
  clock.AdvanceTicks(1);
  EXPECT_EQ(ElapsedSecs(timer, clock), 1);
  clock.AdvanceSeconds(119);
  EXPECT_EQ(ElapsedSecs(timer, clock), 120);
  EXPECT_FALSE(TimerExpired(timer, clock));
  clock.AdvanceSeconds(60);
  EXPECT_EQ(ElapsedSecs(timer, clock), 180);
  EXPECT_TRUE(TimerExpired(timer, clock));
}

TEST(EventTimer, KeepsCountingAcrossTheWrapOfTheTicks) {
  FakeClock clock;
  clock.ticks = 0xFFFFFFFFu - 90;
  EventTimer timer;
  StartTimerSecs(timer, clock, 60);
  clock.AdvanceTicks(182);
  EXPECT_EQ(ElapsedSecs(timer, clock), 10);
}

TEST(EventTimer, DelaysSleepOnTheClock) {
  FakeClock clock;
  DelayMs(clock, 250);
  DelayTicks(clock, 8);
  EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{250, 439}));
}

// The fake clock keeps the machine's law: a wait or a sleep moves the local
// time as far as the ticks, so a wait until the next minute finds it come.
TEST(FakeClock, TimeThatPassesMovesTheLocalTimeWithTheTicks) {
  FakeClock clock;
  clock.now = {1996, 12, 31, 2, 23, 59, 30};
  WaitSet untilTheMinute;
  untilTheMinute.WakeWithin(MsToNextMinute(clock));
  clock.Wait(untilTheMinute);
  EXPECT_EQ(clock.ticks, SecondsToTicks(30));
  EXPECT_EQ(clock.now.year, 1997);
  EXPECT_EQ(clock.now.month, 1);
  EXPECT_EQ(clock.now.day, 1);
  EXPECT_EQ(clock.now.weekday, 3);
  EXPECT_EQ(clock.now.hour * 3600 + clock.now.minute * 60 + clock.now.second, 0);
  // Parts of a second add up: three sleeps of 400 ms make a second.
  for (int i = 0; i < 3; ++i) DelayMs(clock, 400);
  EXPECT_EQ(clock.now.second, 1);
  clock.AdvanceTicks(182);
  EXPECT_EQ(clock.now.second, 11);
}

}  // namespace
}  // namespace quillbrook
