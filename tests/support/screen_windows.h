#pragma once
// The windows a local screen is written in: the whole screen, below the
// sysop's status bar (the rows of a window as wide as the screen turn as it
// scrolls), one narrower than the screen (its cells move) and the small
// font's 50 rows below the bar.
#include <array>

namespace quillbrook::testing {

struct ScreenWindow {
  const char* name;
  int rows, left, top, right, bottom;
};

inline constexpr std::array<ScreenWindow, 4> kScreenWindows = {{
    {"whole screen", 25, 1, 1, 80, 25},
    {"below the status bar", 25, 1, 3, 80, 25},
    {"narrow", 25, 11, 3, 30, 12},
    {"small font, below the bar", 50, 1, 3, 80, 50},
}};

}  // namespace quillbrook::testing
