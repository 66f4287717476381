#pragma once
// Which rows of the screen a terminal with fewer rows shows (80x24 is the
// default of many, the screen has 25 rows or more): the rows above the
// window, the status bar, stay at the top, and below them as many of the
// window's rows as fit, moved down just far enough that the cursor's row is
// among them. The screen itself keeps every row; only the view moves.
namespace quillbrook {

struct Viewport {
  int fixedRows = 0;  // screen rows 1..fixedRows on the terminal's first rows
  int offset = 0;     // the terminal's rows below them show the screen's `offset` rows further down

  // Both 1-based.
  int ScreenRow(int terminalRow) const { return terminalRow <= fixedRows ? terminalRow : terminalRow + offset; }
  int TerminalRow(int screenRow) const { return screenRow <= fixedRows ? screenRow : screenRow - offset; }
  bool operator==(const Viewport&) const = default;
};

// The view for a screen of `screenRows` rows whose window begins at row
// `windowTop`, with the cursor on `cursorRow`, on a terminal of
// `terminalRows`. The view shown before is kept while the cursor's row is in
// it, so that the picture does not jump as the cursor moves.
Viewport ChooseViewport(int screenRows, int terminalRows, int windowTop, int cursorRow, const Viewport& shown);

}  // namespace quillbrook
