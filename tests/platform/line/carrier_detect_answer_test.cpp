#include "platform/line/carrier_detect_answer.h"

#include <gtest/gtest.h>

namespace quillbrook {
namespace {

// The driver is asked on the first question and then at most once a
// second of ticks; the answer in between is the last one it gave.
TEST(CarrierDetectAnswer, TheDriverIsAskedAtMostOnceASecond) {
  struct Step {
    uint32_t tick;
    bool driverSays;
    bool answer;
    int askedSoFar;
  } steps[] = {
      {0xFFFFFFF0u, true, true, 1},    // the first question asks, near the counter's wrap
      {0xFFFFFFF0u, false, true, 1},   // the same tick: kept
      {0x00000001u, false, true, 1},   // 17 ticks on, across the wrap: kept
      {0x00000002u, false, false, 2},  // a second on: asked, the carrier is gone
      {0x00000013u, true, false, 2},   // 17 ticks on: kept
      {0x00000014u, true, true, 3},    // a second on: asked again
  };
  CarrierDetectAnswer question;
  int asked = 0;
  for (const Step& step : steps) {
    bool answer = question.Present(step.tick, [&] {
      ++asked;
      return step.driverSays;
    });
    EXPECT_EQ(answer, step.answer) << step.tick;
    EXPECT_EQ(asked, step.askedSoFar) << step.tick;
  }
}

}  // namespace
}  // namespace quillbrook
