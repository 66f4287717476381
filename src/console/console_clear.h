#pragma once
// The erase commands work on a fixed page of 80 by 25, whatever the window;
// moves that leave the window are ignored by the screen, so rows outside it
// are never cleared.
#include "platform/screen/text_screen.h"

namespace quillbrook {

constexpr int kPageColumns = 80;
constexpr int kPageRows = 25;

// Clears from column x1, row y1 to column x2, row y2 in reading order and
// puts the cursor back where it was.
void ClearRegion(TextScreen& screen, int x1, int y1, int x2, int y2);
// Clears columns a to b of the cursor's row; the cursor ends in the row.
void ClearColumns(TextScreen& screen, int a, int b);

}  // namespace quillbrook
