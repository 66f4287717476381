#include "console/screen_console.h"

#include "console/ansi_console.h"

namespace quillbrook {

ScreenConsole::ScreenConsole(std::unique_ptr<ScreenPresenter> presenter, int rows)
    : presenter_(std::move(presenter)), screen_(*this, rows) {
  // A presenter that draws from the cells is spared every byte.
  if (presenter_->HearsTeletype()) screen_.SetTeletypeListener(presenter_.get());
  ResetAnsiParser(ansi_);
}

void ScreenConsole::WriteChar(uint8_t byte) {
  ConsoleWriteChar(ansi_, screen_, byte);
  ShowIfUnbatched();
}

void ScreenConsole::WriteText(std::string_view text) {
  ConsoleWriteText(ansi_, screen_, text);
  ShowIfUnbatched();
}

void ScreenConsole::WritePlain(std::string_view text) {
  for (char c : text) screen_.WriteByte(static_cast<uint8_t>(c));
  ShowIfUnbatched();
}

void ScreenConsole::MoveCursor(int column, int row) {
  screen_.MoveTo(column, row);
  ShowIfUnbatched();
}

void ScreenConsole::SetCursorType(uint8_t start, uint8_t end) {
  screen_.SetCursorType(start, end);
  ShowIfUnbatched();
}

void ScreenConsole::SetVideoMode(uint8_t mode) {
  // A mode switch is the only way back from the small font's 43 or 50 rows.
  if (mode == kColourTextMode) screen_.SetRows(25);
}

void ScreenConsole::SoundOn(uint16_t) {
  // The terminal bell has one tone: it rings when the speaker comes on.
  if (!soundOn_) presenter_->Ring(screen_);
  soundOn_ = true;
}

void ScreenConsole::ShowIfUnbatched() {
  if (!directScreen_) presenter_->Show(screen_);
}

}  // namespace quillbrook
