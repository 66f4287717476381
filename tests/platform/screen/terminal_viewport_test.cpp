// Which of the screen's rows a terminal with fewer rows shows.
#include "platform/screen/terminal_viewport.h"

#include <gtest/gtest.h>

namespace quillbrook {
namespace {

TEST(TerminalViewport, KeepsTheBarAndTheCursorsRowInView) {
  struct Case {
    const char* name;
    int screenRows, terminalRows, windowTop, cursorRow;
    // The view before the call, kept while it still holds the cursor's row: row 10 leaves {2, 1}
    // as it is, but once the bar is gone the same view gives way to {0, 0}.
    Viewport shown, expected;
  };
  // Below the fixed rows, a screen row shows at its number less the offset. With 43 rows on 24,
  // cursor row 43 needs 43 - 24 = 19. Going to row 20 then moves the view back just far enough to
  // put it right under the two fixed rows: 20 - 3 = 17.
  const Case cases[] = {
      {"a terminal of the screen's rows shows it whole", 25, 25, 3, 25, {}, {0, 0}},
      {"a taller one too", 25, 50, 3, 25, {2, 1}, {0, 0}},
      {"cursor near the top: the window's first rows", 25, 24, 3, 3, {}, {2, 0}},
      {"cursor on the last row: one row further down", 25, 24, 3, 25, {}, {2, 1}},
      {"the view stays while the cursor's row is in it", 25, 24, 3, 10, {2, 1}, {2, 1}},
      {"back to the window's top after a clear", 25, 24, 3, 3, {2, 1}, {2, 0}},
      {"cursor on the bar: the view stays", 25, 24, 3, 1, {2, 1}, {2, 1}},
      {"no bar: the whole screen moves", 25, 24, 1, 25, {}, {0, 1}},
      {"43 rows on 24", 43, 24, 3, 43, {}, {2, 19}},
      {"43 rows on 24, cursor in the middle after the bottom", 43, 24, 3, 20, {2, 19}, {2, 17}},
      {"a terminal of two rows shows no bar", 25, 2, 3, 25, {}, {0, 23}},
      {"three rows: the bar and one row of the window", 25, 3, 3, 25, {}, {2, 22}},
      {"the bar turned off: the old view is no guide", 25, 24, 1, 10, {2, 1}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Viewport view = ChooseViewport(c.screenRows, c.terminalRows, c.windowTop, c.cursorRow, c.shown);
    EXPECT_EQ(view.fixedRows, c.expected.fixedRows);
    EXPECT_EQ(view.offset, c.expected.offset);
    if (c.terminalRows < c.screenRows) {
      const int cursorAt = view.TerminalRow(c.cursorRow);
      EXPECT_GE(cursorAt, 1);
      EXPECT_LE(cursorAt, c.terminalRows);
      // Mapping there and back must return the same row, on the bar as well as below it.
      EXPECT_EQ(view.ScreenRow(cursorAt), c.cursorRow);
    }
  }
}

}  // namespace
}  // namespace quillbrook
