#pragma once
// The screen drawn on the sysop's terminal: the cells as UTF-8 characters in
// SGR colours, the cursor where the screen has it, in its shape. Only cells
// that differ from what the terminal shows are sent. A terminal with fewer
// rows than the screen shows the status bar and the window's rows around the
// cursor (terminal_viewport.h).
#include <array>
#include <string>
#include <string_view>

#include "platform/screen/screen_presenter.h"
#include "platform/screen/terminal_viewport.h"

namespace quillbrook {

// Writes all of the bytes to the descriptor, waiting while it is full. False
// when the descriptor fails (a closed terminal or pipe); the rest is dropped.
// Both presenters write through it.
bool WriteAllToFd(int fd, std::string_view bytes);

struct TerminalSize {
  int columns = TextScreen::kColumns;
  int rows = 25;
};

class TerminalPresenter : public ScreenPresenter {
 public:
  explicit TerminalPresenter(int fd) : fd_(fd) {}
  void Show(const TextScreen& screen) override;
  void Ring(const TextScreen& screen) override;
  void Pause(uint32_t ms) override;
  void Restore(const TextScreen& screen) override;
  void Resume(const TextScreen& screen) override;

 private:
  TerminalSize QuerySize() const;
  void TakeOver(const TerminalSize& size);
  void DrawCells(const TextScreen& screen, const TerminalSize& size);
  void DrawCursor(const TextScreen& screen, const TerminalSize& size);
  void MoveTo(int column, int row);  // 0-based
  void Send();

  int fd_;
  std::string out_;
  bool started_ = false;     // the terminal has been cleared and drawn on
  bool restored_ = false;    // handed back: nothing is drawn until Resume
  bool redrawAll_ = true;    // what it shows is unknown
  uint64_t shownChanges_ = 0;
  TerminalSize shownSize_;
  int shownRows_ = 0;
  // The screen's rows the terminal shows, when it has fewer than the screen.
  Viewport shownView_;
  std::array<Cell, TextScreen::kColumns * TextScreen::kMaxRows> shown_{};
  // The terminal's own cursor while drawing, 0-based; -1 when unknown.
  int column_ = -1, row_ = -1;
  int sgrAttribute_ = -1;     // attribute of the last SGR sent, -1 after a reset
  int cursorStyle_ = -1;      // DECSCUSR shape sent, -1 none yet
  bool cursorVisible_ = true;
};

}  // namespace quillbrook
