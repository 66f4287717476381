/*
 * Draws the status bar on the top rows of the screen and keeps the door's window on the rows
 * below. Show skips the drawing when the same rows are up and the window is still in place. Paint
 * and Hide both widen the window first to reach the bar's rows, and put the door's pen back last.
 */
#include "sysop/bar_screen.h"

#include <algorithm>

namespace quillbrook {

namespace {

// Cursor and colour in screen positions, kept across a change of window.
struct DoorPen {
  int column, row;
  uint8_t attribute;
};

DoorPen TakePen(const TextScreen& screen) {
  return {screen.CursorScreenColumn(), screen.CursorScreenRow(), screen.Attribute()};
}

void PutPen(TextScreen& screen, const DoorPen& pen) {
  // A pen on a row the bar now covers drops to the window's first row: screen row 1 with the
  // window's top at 3 becomes row 3, which is window row 1.
  int row = std::max(pen.row, screen.WindowTop());
  screen.MoveTo(pen.column - screen.WindowLeft() + 1, row - screen.WindowTop() + 1);
  screen.SetAttribute(pen.attribute);
}

void WriteRow(TextScreen& screen, int row, const BarRow& cells) {
  screen.MoveTo(1, row);
  for (const BarCell& cell : cells) {
    screen.SetAttribute(cell.attribute);
    screen.WriteByte(cell.character);
  }
}

}  // namespace

bool BarScreen::WindowIsBelowBar() const {
  return screen_.WindowTop() == kBarRows + 1 && screen_.WindowHeight() == screen_.Rows() - kBarRows &&
         screen_.WindowWidth() == TextScreen::kColumns;
}

void BarScreen::Show(const BarRows& rows) {
  if (drawn_ == rows && WindowIsBelowBar()) return;
  Paint(rows);
}

void BarScreen::Redraw(const BarRows& rows) { Paint(rows); }

void BarScreen::Paint(const BarRows& rows) {
  DoorPen pen = TakePen(screen_);
  screen_.SetWindow(1, 1, TextScreen::kColumns, screen_.Rows());
  for (int row = 0; row < kBarRows; ++row) WriteRow(screen_, row + 1, rows[row]);
  screen_.SetWindow(1, kBarRows + 1, TextScreen::kColumns, screen_.Rows());
  PutPen(screen_, pen);
  drawn_ = rows;
}

void BarScreen::Hide() {
  if (!drawn_) return;
  DoorPen pen = TakePen(screen_);
  screen_.SetWindow(1, 1, TextScreen::kColumns, screen_.Rows());
  BarRow blank;
  for (int row = 1; row <= kBarRows; ++row) WriteRow(screen_, row, blank);
  PutPen(screen_, pen);
  drawn_.reset();
}

}  // namespace quillbrook
