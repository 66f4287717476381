/*
 * Checks a table of call starts and current times: the minutes left are the allowance less the
 * clock minutes gone by.
 */
#include "door/time_remaining.h"

#include <gtest/gtest.h>

namespace quillbrook {
namespace {

TEST(TimeRemaining, CountsClockMinutesAcrossOneMidnight) {
  struct Case {
    int16_t allowed;
    int startHour, startMinute, hour, minute;
    // Goes below zero once the allowance is overrun: 5 less 60 is -55. From 23:55 to 0:05 counts
    // as 10 minutes, so 20 leave 10.
    int16_t left;
  } cases[] = {
      {30, 10, 0, 10, 12, 18}, {10, 10, 59, 11, 0, 9}, {20, 23, 55, 0, 5, 10},
      {10, 10, 0, 10, 10, 0},  {5, 10, 0, 11, 0, -55}, {999, 0, 0, 23, 59, -440},
  };
  for (const Case& c : cases) {
    LocalTime now;
    now.hour = c.hour;
    now.minute = c.minute;
    EXPECT_EQ(TimeRemaining(CallTime{c.allowed, c.startHour, c.startMinute}, now), c.left)
        << c.startHour << ":" << c.startMinute << " to " << c.hour << ":" << c.minute;
  }
}

}  // namespace
}  // namespace quillbrook
