// Any byte sequence at all: the cursor stays in the window, the rows outside
// it never change, and nothing is written outside the cells.
#include <gtest/gtest.h>

#include <random>

#include "support/console_fixture.h"
#include "support/screen_windows.h"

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

// A print's line goes to the console whole, its runs of plain glyphs at
// once: whatever the bytes and however they are cut into prints, the screen
// and what the teletype hears are those of the same bytes one at a time, in
// every kind of window.
TEST(ConsoleRobustness, WholeTextsMakeTheScreenOfByteAfterByte) {
  struct Heard : TeletypeListener {
    void Teletype(std::string_view bytes) override { text += bytes; }
    std::string text;
  };
  for (const testing::ScreenWindow& window : testing::kScreenWindows) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(std::string(window.name) + ", seed " + std::to_string(seed));
      console_test::ConsoleFixture whole, single;
      for (console_test::ConsoleFixture* f : {&whole, &single}) {
        ASSERT_TRUE(f->screen.SetRows(window.rows));
        f->FillWithX();
        ASSERT_TRUE(f->screen.SetWindow(window.left, window.top, window.right, window.bottom));
      }
      Heard wholeHeard, singleHeard;
      whole.screen.SetTeletypeListener(&wholeHeard);
      single.screen.SetTeletypeListener(&singleHeard);
      std::mt19937 random(seed);
      std::uniform_int_distribution<size_t> pieceLength(0, 300);
      for (int piece = 0; piece < 1500; ++piece) {
        std::string text(pieceLength(random), ' ');
        for (char& c : text) c = static_cast<char>(random() % 4 == 0 ? NextByte(random) : 'a' + random() % 26);
        whole.Write(text);
        for (char c : text) ConsoleWriteChar(single.state, single.screen, static_cast<uint8_t>(c));
      }
      for (int row = 1; row <= window.rows; ++row) {
        for (int column = 1; column <= TextScreen::kColumns; ++column) {
          ASSERT_EQ(whole.screen.At(column, row), single.screen.At(column, row)) << column << "," << row;
        }
      }
      EXPECT_EQ(whole.screen.CursorScreenColumn(), single.screen.CursorScreenColumn());
      EXPECT_EQ(whole.screen.CursorScreenRow(), single.screen.CursorScreenRow());
      EXPECT_EQ(whole.screen.Attribute(), single.screen.Attribute());
      EXPECT_EQ(whole.state.parserState, single.state.parserState);
      EXPECT_EQ(wholeHeard.text, singleHeard.text);
      EXPECT_EQ(whole.speaker.calls, single.speaker.calls);
    }
  }
}

}  // namespace
}  // namespace quillbrook
