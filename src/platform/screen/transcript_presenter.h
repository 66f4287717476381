#pragma once
// The screen as a plain transcript for a pipe or a file: the characters
// written, CP437 as UTF-8, line ends as they came, and no escape sequence.
// The sysop's side never holds up the call: the transcript is written
// without blocking, at most 64 KB of it is held while the pipe is full, and
// what does not fit is left out with one marker line once the pipe drains.
// What is held goes out in every wait that finds room for it; what the end
// of the run still holds is left out too, and the marker says so.
#include <cstddef>
#include <string>

#include "platform/screen/screen_presenter.h"

namespace quillbrook {

class TranscriptPresenter : public ScreenPresenter {
 public:
  static constexpr size_t kMaxHeld = 64 * 1024;

  explicit TranscriptPresenter(int fd) : fd_(fd) {}
  ~TranscriptPresenter() override { GiveBack(); }
  TranscriptPresenter(const TranscriptPresenter&) = delete;
  TranscriptPresenter& operator=(const TranscriptPresenter&) = delete;

  bool HearsTeletype() const override { return true; }
  void Teletype(std::string_view bytes) override;
  void Show(const TextScreen& screen) override;
  void Restore(const TextScreen& screen) override;
  bool HoldsOutput() const override;
  void AddToWait(WaitSet& set) override;
  void TakeReady(const WaitSet& set) override;
  void Close(const TextScreen& screen) override;

 private:
  void HoldInTurn(std::string_view text);
  void Hold(std::string_view text);
  void WritePending();
  // One write of the text's start; false when the descriptor took nothing.
  bool WriteSome(std::string& text);
  // The descriptor is non-blocking while the door writes to it; its flags
  // are shared with whoever else holds it, so they go back at the end.
  void TakeOver();
  void GiveBack();

  int fd_;
  std::string pending_;
  // The marker line on its way out, before what was held after the cut. It
  // goes in a write of its own: a pipe takes a short write whole or not at
  // all, so the marker is never half written there.
  std::string marker_;
  size_t markerCut_ = 0;       // the bytes the marker on its way counts
  bool markerStarted_ = false; // some of it is written: it cannot change
  size_t cut_ = 0;             // bytes left out that no marker counts yet
  bool atLineStart_ = true;    // the last byte written ends a line
  bool broken_ = false;        // nobody will ever read it
  bool full_ = false;          // the last write found the pipe full
  bool taken_ = false;
  int foundFlags_ = 0;
  int slot_ = -1;
};

}  // namespace quillbrook
