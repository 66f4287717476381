/*
 * Checks that a text screen survives the trip to a monitor: a used screen is encoded, decoded and
 * loaded into a second screen, and the two are compared. Scribble makes the source,
 * ExpectSameScreen compares size, cells and cursor, and the test runs the trip for 25 and for 50
 * rows. The target starts with another row count, so loading has to set the size as well.
 */
#include "monitor/screen_image.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/screen/speaker.h"

namespace quillbrook {
namespace {

namespace wire = monitor_wire;

// A door's screen after real use: colours, a scrolled window, a status-bar
// style top, the small font and a hidden cursor.
void Write(TextScreen& screen, uint8_t attribute, const std::string& text) {
  screen.SetAttribute(attribute);
  for (char c : text) screen.WriteByte(static_cast<uint8_t>(c));
}

void Scribble(TextScreen& screen) {
  Write(screen, 0x1E, "Yellow on blue\r\n");
  Write(screen, 0x04, "red \xB0\xDB\xFE\r\n");
  screen.MoveTo(70, 5);
  Write(screen, 0x70, "here");
  screen.SetWindow(1, 3, 80, screen.Rows());
  // 60 lines are more than the window holds at either size (23 rows of 25, 48 of 50), so it
  // scrolls while the top two rows stay.
  for (int line = 0; line < 60; ++line) Write(screen, 0x8A, "line " + std::to_string(line) + "\r\n");
  screen.SetWindow(1, 1, 80, 2);
  screen.SetAttribute(0x4F);
  // 80 characters fill a row to its last column, which also puts the cursor at the edge case of a
  // full line.
  for (char c : std::string(80, '=')) screen.WriteByte(static_cast<uint8_t>(c));
  screen.SetCursorType(0x20, 0);
}

void ExpectSameScreen(const TextScreen& shown, const TextScreen& door) {
  // Stops here on a mismatch, because the loop below reads both screens by the door's row count.
  ASSERT_EQ(shown.Rows(), door.Rows());
  for (int row = 1; row <= door.Rows(); ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      ASSERT_EQ(shown.At(column, row), door.At(column, row)) << column << "," << row;
    }
  }
  EXPECT_EQ(shown.CursorScreenColumn(), door.CursorScreenColumn());
  EXPECT_EQ(shown.CursorScreenRow(), door.CursorScreenRow());
  EXPECT_EQ(shown.CursorStart(), door.CursorStart());
  EXPECT_EQ(shown.CursorEnd(), door.CursorEnd());
}

TEST(MonitorScreen, ArrivesCellForCellWithItsCursor) {
  for (int rows : {25, 50}) {
    SCOPED_TRACE(rows);
    SilentSpeaker speaker;
    TextScreen door(speaker, rows);
    Scribble(door);
    std::optional<wire::ScreenImage> image = wire::DecodeScreen(wire::EncodeScreen(door));
    // Must be an ASSERT: the image is dereferenced below.
    ASSERT_TRUE(image);
    TextScreen shown(speaker);
    shown.SetRows(43);  // whatever the monitor showed before
    LoadScreenImage(shown, *image);
    ExpectSameScreen(shown, door);
  }
}

}  // namespace
}  // namespace quillbrook
