#include "platform/screen/text_screen.h"

#include <gtest/gtest.h>

#include "platform/screen/speaker.h"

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

}  // namespace
}  // namespace quillbrook
