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

}  // namespace
}  // namespace quillbrook
