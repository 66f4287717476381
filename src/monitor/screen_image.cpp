#include "monitor/screen_image.h"

namespace quillbrook {

namespace {

bool ShowsAsBlank(uint8_t character) {
  // The screen's teletype acts on these instead of showing them; a door's
  // cells never hold them.
  return character == ' ' || character == 0x07 || character == 0x08 || character == 0x0A ||
         character == 0x0D;
}

}  // namespace

void LoadScreenImage(TextScreen& screen, const monitor_wire::ScreenImage& image) {
  if (screen.Rows() != image.rows) screen.SetRows(image.rows);
  screen.SetWindow(1, 1, TextScreen::kColumns, image.rows);
  for (int row = 1; row <= image.rows; ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const Cell& cell = image.cells[(row - 1) * TextScreen::kColumns + column - 1];
      screen.MoveTo(column, row);
      screen.SetAttribute(cell.attribute);
      // Writing the last cell of the screen would scroll it, and it is
      // always blank on a door's screen: the row is cleared from there.
      const bool lastCell = column == TextScreen::kColumns && row == image.rows;
      if (lastCell || ShowsAsBlank(cell.character)) {
        screen.ClearToEndOfRow();
      } else {
        screen.WriteByte(cell.character);
      }
    }
  }
  screen.SetCursorType(image.cursorStart, image.cursorEnd);
  screen.MoveTo(image.cursorColumn, image.cursorRow);
}

}  // namespace quillbrook
