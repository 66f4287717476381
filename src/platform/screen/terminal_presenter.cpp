#include "platform/screen/terminal_presenter.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/screen/cp437.h"
#include "platform/screen/terminal_codes.h"

namespace quillbrook {

bool WriteAllToFd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd, POLLOUT, 0};
      poll(&ready, 1, 100);
      continue;
    }
    return false;
  }
  return true;
}

TerminalSize TerminalPresenter::QuerySize() const {
  winsize size{};
  // A descriptor that is no terminal, or one that reports a zero size, counts as 80 by 25.
  if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return {size.ws_col, size.ws_row};
}

void TerminalPresenter::Show(const TextScreen& screen) {
  if (restored_) return;
  const TerminalSize size = QuerySize();
  const bool resized = size.columns != shownSize_.columns || size.rows != shownSize_.rows ||
                       screen.Rows() != shownRows_;
  if (screen.ChangeCount() == shownChanges_ && !(started_ && resized)) return;
  if (!started_ || resized) TakeOver(size);
  const Viewport view =
      ChooseViewport(screen.Rows(), size.rows, screen.WindowTop(), screen.CursorScreenRow(), shownView_);
  // The view moved: every row of the terminal shows another row of the screen.
  if (view != shownView_) redrawAll_ = true;
  shownView_ = view;
  DrawCells(screen, size);
  DrawCursor(screen, size);
  shownChanges_ = screen.ChangeCount();
  shownRows_ = screen.Rows();
  Send();
}

// The terminal's rows are the screen's from now on; what was on them goes up
// into the scrollback first instead of being wiped.
void TerminalPresenter::TakeOver(const TerminalSize& size) {
  out_ += "\x1b[0m\x1b[?7l";
  if (!started_) {
    AppendCursorPosition(out_, 1, size.rows);
    // Newlines scroll only from the bottom row, hence the move there first; one for each row
    // empties the view.
    out_.append(static_cast<size_t>(size.rows), '\n');
  }
  out_ += "\x1b[H\x1b[2J";
  started_ = true;
  redrawAll_ = true;
  shownSize_ = size;
  // With position and colour unknown, the first cell drawn sends both in full.
  column_ = row_ = sgrAttribute_ = -1;
}

void TerminalPresenter::DrawCells(const TextScreen& screen, const TerminalSize& size) {
  const int rows = std::min(screen.Rows(), size.rows);
  const int columns = std::min(TextScreen::kColumns, size.columns);
  for (int row = 0; row < rows; ++row) {
    const int screenRow = shownView_.ScreenRow(row + 1);
    for (int column = 0; column < columns; ++column) {
      const Cell& cell = screen.At(column + 1, screenRow);
      Cell& shown = shown_[row * TextScreen::kColumns + column];
      if (!redrawAll_ && shown == cell) continue;
      if (row != row_ || column != column_) MoveTo(column, row);
      if (cell.attribute != sgrAttribute_) {
        AppendAttributeSgr(out_, cell.attribute);
        sgrAttribute_ = cell.attribute;
      }
      out_.append(Cp437ToUtf8(cell.character));
      shown = cell;
      // Autowrap is off, so the last column keeps the cursor where it is.
      column_ = column + 1 < size.columns ? column + 1 : -1;
    }
  }
  redrawAll_ = false;
  if (sgrAttribute_ != -1) {
    // Whatever else reaches the terminal should not come out in our colours.
    out_ += "\x1b[0m";
    sgrAttribute_ = -1;
  }
}

void TerminalPresenter::DrawCursor(const TextScreen& screen, const TerminalSize& size) {
  const bool visible = !CursorHidden(screen.CursorStart());
  if (visible) {
    const int style = CursorStyleFor(screen.CursorStart(), screen.CursorEnd());
    if (style != cursorStyle_) {
      out_ += "\x1b[" + std::to_string(style) + " q";
      cursorStyle_ = style;
    }
  }
  if (visible != cursorVisible_) {
    out_ += visible ? "\x1b[?25h" : "\x1b[?25l";
    cursorVisible_ = visible;
  }
  const int column = std::min(screen.CursorScreenColumn(), size.columns) - 1;
  const int row = std::clamp(shownView_.TerminalRow(screen.CursorScreenRow()), 1, size.rows) - 1;
  if (column != column_ || row != row_) MoveTo(column, row);
}

void TerminalPresenter::MoveTo(int column, int row) {
  AppendCursorPosition(out_, column + 1, row + 1);
  column_ = column;
  row_ = row;
}

void TerminalPresenter::Ring(const TextScreen& screen) {
  Show(screen);
  out_ += '\a';
  Send();
}

void TerminalPresenter::Pause(uint32_t ms) {
  timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // When a signal cuts the sleep short, nanosleep leaves the remaining time in wait, and the loop
  // sleeps that too.
  while (nanosleep(&wait, &wait) != 0) {
  }
}

void TerminalPresenter::Restore(const TextScreen& screen) {
  Show(screen);
  if (!started_) return;
  out_ += "\x1b[0m\x1b[?25h\x1b[0 q\x1b[?7h";
  // The shell goes on below what the door left: on the cursor's row when the
  // cursor is at its start, else on the next one.
  const TerminalSize size = QuerySize();
  int row = shownView_.TerminalRow(screen.CursorScreenRow()) + (screen.CursorScreenColumn() > 1 ? 1 : 0);
  AppendCursorPosition(out_, 1, std::min(row, size.rows));
  if (row > size.rows) out_ += "\r\n";
  Send();
  cursorVisible_ = true;
  cursorStyle_ = -1;
  started_ = false;
  restored_ = true;
}

void TerminalPresenter::Resume(const TextScreen& screen) {
  if (!restored_) return;
  restored_ = false;
  if (shownChanges_ == 0) return;  // nothing was ever drawn: leave the terminal be
  // started_ is false since Restore, so only a differing count gets Show as far as TakeOver.
  shownChanges_ = 0;               // everything again, after whatever ran there
  Show(screen);
}

void TerminalPresenter::Send() {
  if (out_.empty()) return;
  WriteAllToFd(fd_, out_);
  out_.clear();
}

}  // namespace quillbrook
