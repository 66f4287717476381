#include "platform/screen/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/screen/speaker.h"
#include "support/screen_windows.h"

namespace quillbrook {
namespace {

TEST(TextScreen, SmallFontRowsKeepTheCursorOnTheScreen) {
  SilentSpeaker speaker;
  TextScreen screen(speaker);
  EXPECT_FALSE(screen.SetRows(30));
  ASSERT_TRUE(screen.SetRows(50));
  screen.MoveTo(1, 50);
  EXPECT_EQ(screen.CursorRow(), 50);
  screen.WriteByte('z');
  screen.WriteByte('\n');
  EXPECT_EQ(screen.At(1, 49).character, 'z');  // the 50th row scrolled
  EXPECT_EQ(screen.CursorRow(), 50);
  screen.MoveTo(1, 51);
  EXPECT_EQ(screen.CursorRow(), 50);
}

TEST(TextScreen, WindowRefusesWhatDoesNotFitAndCountsFromItsCorner) {
  SilentSpeaker speaker;
  TextScreen screen(speaker);
  EXPECT_FALSE(screen.SetWindow(1, 3, 81, 25));
  EXPECT_FALSE(screen.SetWindow(1, 3, 80, 26));
  EXPECT_FALSE(screen.SetWindow(10, 5, 9, 6));
  ASSERT_TRUE(screen.SetWindow(11, 3, 20, 4));
  screen.MoveTo(10, 2);
  EXPECT_EQ(screen.CursorScreenColumn(), 20);
  EXPECT_EQ(screen.CursorScreenRow(), 4);
  for (char c : std::string("0123456789ab")) screen.WriteByte(static_cast<uint8_t>(c));
  // "0" took the corner cell and scrolled at once; "a" did the same to
  // "123456789a", and "b" begins the fresh bottom row.
  EXPECT_EQ(screen.At(11, 3).character, '1');
  EXPECT_EQ(screen.At(20, 3).character, 'a');
  EXPECT_EQ(screen.At(11, 4).character, 'b');
  EXPECT_EQ(screen.At(12, 4).character, ' ');
  EXPECT_EQ(screen.At(10, 3).character, ' ');  // left of the window: untouched
  EXPECT_EQ(screen.At(21, 4).character, ' ');
}

// Lines written past a window's last row scroll it up a row at a time: the
// later lines stay in order, the row that comes in is blank in the current
// attribute across the window alone, and nothing outside the window moves.
TEST(TextScreen, AWindowScrollsItsOwnRowsUp) {
  for (const testing::ScreenWindow& w : testing::kScreenWindows) {
    SCOPED_TRACE(w.name);
    SilentSpeaker speaker;
    TextScreen screen(speaker);
    ASSERT_TRUE(screen.SetRows(w.rows));
    for (int row = 1; row <= w.rows; ++row) {
      screen.MoveTo(1, row);
      for (int column = 1; column < TextScreen::kColumns; ++column) screen.WriteByte('x');
    }
    ASSERT_TRUE(screen.SetWindow(w.left, w.top, w.right, w.bottom));
    const int height = w.bottom - w.top + 1;
    const int lines = 3 * height + 2;
    for (int n = 1; n <= lines; ++n) {
      if (n == lines) screen.SetAttribute(0x1E);
      const std::string line = "line " + std::to_string(n) + "\r\n";
      for (char c : line) screen.WriteByte(static_cast<uint8_t>(c));
    }
    for (int row = 1; row <= w.rows; ++row) {
      std::string text;
      for (int column = 1; column <= TextScreen::kColumns; ++column) text += static_cast<char>(screen.At(column, row).character);
      if (row < w.top || row > w.bottom) {
        EXPECT_EQ(text, std::string(79, 'x') + " ") << row;
        continue;
      }
      const std::string inside = text.substr(w.left - 1, w.right - w.left + 1);
      const int shows = lines - (w.bottom - row) + 1;  // the last row is the blank one
      const std::string expected = row == w.bottom ? "" : "line " + std::to_string(shows);
      EXPECT_EQ(inside.substr(0, inside.find_last_not_of(' ') + 1), expected) << row;
      EXPECT_EQ(text.substr(0, w.left - 1), std::string(w.left - 1, 'x')) << row;
      EXPECT_EQ(text.substr(w.right), (std::string(79, 'x') + " ").substr(w.right)) << row;
    }
    for (int column = w.left; column <= w.right; ++column) {
      EXPECT_EQ(screen.At(column, w.bottom), (Cell{' ', 0x1E})) << column;
    }
  }
}

}  // namespace
}  // namespace quillbrook
