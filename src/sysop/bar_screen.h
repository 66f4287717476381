#pragma once
// The status bar on the local text screen: its two rows take the top of the
// screen and the window is narrowed to the rows below; off, the window is
// the whole screen again. The door's cursor and colour are kept.
#include <optional>

#include "platform/screen/text_screen.h"
#include "sysop/status_bar.h"

namespace quillbrook {

class BarScreen {
 public:
  static constexpr int kBarRows = 2;

  explicit BarScreen(TextScreen& screen) : screen_(screen) {}

  // Draws the rows unless they are on the screen already.
  void Show(const BarRows& rows);
  // Draws them even so (after something else drew the whole screen).
  void Redraw(const BarRows& rows);
  void Hide();
  bool Shown() const { return drawn_.has_value(); }

 private:
  bool WindowIsBelowBar() const;
  void Paint(const BarRows& rows);

  TextScreen& screen_;
  std::optional<BarRows> drawn_;
};

}  // namespace quillbrook
