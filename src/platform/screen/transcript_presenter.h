#pragma once
// The screen as a plain transcript for a pipe or a file: the characters
// written, CP437 as UTF-8, line ends as they came, and no escape sequence.
#include <string>

#include "platform/screen/screen_presenter.h"

namespace quillbrook {

class TranscriptPresenter : public ScreenPresenter {
 public:
  explicit TranscriptPresenter(int fd) : fd_(fd) {}
  void Teletype(uint8_t byte) override;
  void Show(const TextScreen& screen) override;
  void Restore(const TextScreen& screen) override { Show(screen); }

 private:
  void WritePending();

  int fd_;
  std::string pending_;
};

}  // namespace quillbrook
