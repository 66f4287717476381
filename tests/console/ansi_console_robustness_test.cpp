// Any byte sequence at all: the cursor stays in the window, the rows outside
// it never change, and nothing is written outside the cells.
#include <gtest/gtest.h>

#include <random>

#include "console_test_support.h"

namespace quillbrook {
namespace {

// Bytes biased towards what makes sequences: ESC, "[", digits, ";" and the
// final letters, mixed with anything else.
uint8_t NextByte(std::mt19937& random) {
  static constexpr char kSequenceBytes[] = "\x1b\x1b\x1b[[[;;0123456789999HfABCDJKmsuhl?=\n\r\b\x0c";
  std::uniform_int_distribution<int> pick(0, 9);
  if (pick(random) < 6) {
    std::uniform_int_distribution<size_t> index(0, sizeof kSequenceBytes - 2);
    return static_cast<uint8_t>(kSequenceBytes[index(random)]);
  }
  return static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(random));
}

TEST(ConsoleRobustness, RandomBytesKeepTheCursorInTheWindow) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    console_test::ConsoleFixture f;
    for (int i = 0; i < 160; ++i) f.screen.WriteByte('#');
    ASSERT_TRUE(f.screen.SetWindow(1, 3, 80, 25));
    std::mt19937 random(seed);
    for (int i = 0; i < 200000; ++i) {
      ConsoleWriteChar(f.state, f.screen, NextByte(random));
      ASSERT_GE(f.screen.CursorColumn(), 1);
      ASSERT_LE(f.screen.CursorColumn(), f.screen.WindowWidth());
      ASSERT_GE(f.screen.CursorRow(), 1);
      ASSERT_LE(f.screen.CursorRow(), f.screen.WindowHeight());
      ASSERT_LE(f.state.replayLength, AnsiConsoleState::kReplayCapacity);
      ASSERT_LE(f.state.parameterCount, AnsiConsoleState::kMaxParameters);
    }
    EXPECT_EQ(f.RowText(1), std::string(80, '#')) << "seed " << seed;
    EXPECT_EQ(f.RowText(2), std::string(80, '#')) << "seed " << seed;
  }
}

}  // namespace
}  // namespace quillbrook
