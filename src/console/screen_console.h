#pragma once
// The local console: the ANSI interpreter writing into the in-memory text
// screen, and a presenter showing that screen to the sysop.
#include <memory>

#include "console/ansi_console.h"
#include "platform/screen/local_console.h"
#include "platform/screen/screen_presenter.h"
#include "platform/screen/speaker.h"
#include "platform/screen/text_screen.h"

namespace quillbrook {

class ScreenConsole : public LocalConsole, private Speaker {
 public:
  explicit ScreenConsole(std::unique_ptr<ScreenPresenter> presenter, int rows = 25);

  void WriteChar(uint8_t byte) override;
  void WriteText(std::string_view text) override;
  void WritePlain(std::string_view text) override;
  int CursorColumn() override { return screen_.CursorColumn(); }
  int CursorRow() override { return screen_.CursorRow(); }
  void MoveCursor(int column, int row) override;
  void SetCursorType(uint8_t start, uint8_t end) override;
  void SetDirectScreen(bool on) override { directScreen_ = on; }
  void Flush() override { presenter_->Show(screen_); }
  void Restore() override { presenter_->Restore(screen_); }
  void Resume() override { presenter_->Resume(screen_); }
  bool HoldsOutput() const override { return presenter_->HoldsOutput(); }
  void AddToWait(WaitSet& set) override { presenter_->AddToWait(set); }
  void TakeReady(const WaitSet& set) override { presenter_->TakeReady(set); }
  void Close() override { presenter_->Close(screen_); }
  uint8_t TextAttribute() override { return screen_.Attribute(); }
  void SetTextAttribute(uint8_t attribute) override { screen_.SetAttribute(attribute); }
  uint8_t VideoMode() override { return kColourTextMode; }
  void SetVideoMode(uint8_t mode) override;

  // For the sysop console: its status bar narrows the window, its small
  // font gives 43 or 50 rows.
  TextScreen& Screen() { return screen_; }
  const AnsiConsoleState& AnsiState() const { return ansi_; }

 private:
  static constexpr uint8_t kColourTextMode = 3;

  void SoundOn(uint16_t hertz) override;
  void SoundOff() override { soundOn_ = false; }
  void DelayMs(uint32_t ms) override { presenter_->Pause(ms); }
  void Beep() override { presenter_->Ring(screen_); }
  // With direct screen writes off, each write is shown as it is made.
  void ShowIfUnbatched();

  std::unique_ptr<ScreenPresenter> presenter_;
  TextScreen screen_;
  AnsiConsoleState ansi_;
  bool directScreen_ = true;
  bool soundOn_ = false;
};

}  // namespace quillbrook
