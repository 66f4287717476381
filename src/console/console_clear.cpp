#include "console/console_clear.h"

namespace quillbrook {

void ClearRegion(TextScreen& screen, int x1, int y1, int x2, int y2) {
  const int column = screen.CursorColumn();
  const int row = screen.CursorRow();
  screen.MoveTo(x1, y1);
  if (y1 == y2) {
    ClearColumns(screen, x1, x2);
  } else {
    ClearColumns(screen, x1, kPageColumns);
    for (int y = y1 + 1; y <= y2 - 1; ++y) {
      screen.MoveTo(1, y);
      ClearColumns(screen, 1, kPageColumns);
    }
    screen.MoveTo(1, y2);
    ClearColumns(screen, 1, x2);
  }
  screen.MoveTo(column, row);
}

void ClearColumns(TextScreen& screen, int a, int b) {
  screen.MoveTo(a, screen.CursorRow());
  // A window narrower than the page ends its rows earlier; spaces written up
  // to its last column would wrap, so its right edge counts as the row's end.
  if (b == kPageColumns || b >= screen.WindowWidth()) {
    screen.ClearToEndOfRow();
    return;
  }
  for (int i = a; i <= b; ++i) screen.WriteByte(' ');
}

}  // namespace quillbrook
