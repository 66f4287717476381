/*
 * Picks which screen rows a shorter terminal shows, moving the previous view only as far as the
 * cursor's row demands.
 */
#include "platform/screen/terminal_viewport.h"

#include <algorithm>

namespace quillbrook {

Viewport ChooseViewport(int screenRows, int terminalRows, int windowTop, int cursorRow, const Viewport& shown) {
  if (terminalRows >= screenRows || terminalRows < 1) return {};
  Viewport view;
  // The status bar stays when at least one row of the window fits below it.
  view.fixedRows = windowTop - 1 < terminalRows ? windowTop - 1 : 0;
  const int hidden = screenRows - terminalRows;
  view.offset = shown.fixedRows == view.fixedRows ? std::clamp(shown.offset, 0, hidden) : 0;
  if (cursorRow > view.fixedRows) {
    const int firstShown = view.fixedRows + 1 + view.offset;
    const int lastShown = terminalRows + view.offset;
    if (cursorRow < firstShown) view.offset = cursorRow - view.fixedRows - 1;
    // With 25 screen rows, 24 terminal rows and the window from row 2, a cursor on row 25 gives
    // offset 1: rows 1 and 3 to 25 show.
    if (cursorRow > lastShown) view.offset = cursorRow - terminalRows;
    view.offset = std::clamp(view.offset, 0, hidden);
  }
  return view;
}

}  // namespace quillbrook
