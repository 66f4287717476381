#pragma once
// Shows the in-memory text screen somewhere: on the sysop's terminal, as a
// transcript, or nowhere. A presenter draws from the cells (or, for the
// transcript, from the characters written), never from the door's bytes.
#include <cstdint>

#include "platform/screen/text_screen.h"
#include "platform/system/wait_set.h"

namespace quillbrook {

class ScreenPresenter : public TeletypeListener {
 public:
  // Brings the output up to date with the screen.
  virtual void Show(const TextScreen& screen) = 0;
  // Whether it makes anything of the teletype's bytes (a transcript does):
  // only then is it told them.
  virtual bool HearsTeletype() const { return false; }
  void Teletype(std::string_view) override {}
  // The speaker: what is pending shows first, then the bell sounds.
  virtual void Ring(const TextScreen&) {}
  // The waits between the bell's tones; only where someone hears them.
  virtual void Pause(uint32_t) {}
  // Leaves the output as it was found (modes, colours, cursor); Resume
  // takes it over again.
  virtual void Restore(const TextScreen& screen) = 0;
  virtual void Resume(const TextScreen&) {}
  // Output held back because its descriptor took no more: whether there is
  // any, and taking part in a wait so that it goes out once there is room.
  virtual bool HoldsOutput() const { return false; }
  virtual void AddToWait(WaitSet&) {}
  virtual void TakeReady(const WaitSet&) {}
  // The end of the run: Restore, and what is still held is given up.
  virtual void Close(const TextScreen& screen) { Restore(screen); }
};

// The screen is kept but nobody sees it: standard output is the caller's line.
class HiddenPresenter : public ScreenPresenter {
 public:
  void Show(const TextScreen&) override {}
  void Restore(const TextScreen&) override {}
};

}  // namespace quillbrook
