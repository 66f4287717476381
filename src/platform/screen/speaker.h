#pragma once
// The PC speaker as the local screen uses it: a tone on and off, the waits
// between tones, and the short beep of a bell written to the screen.
#include <cstdint>

namespace quillbrook {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void SoundOn(uint16_t hertz) = 0;
  virtual void SoundOff() = 0;
  virtual void DelayMs(uint32_t ms) = 0;
  // The screen layer's own bell: a bell byte written through it.
  virtual void Beep() = 0;
};

// For screens nobody hears: no tone, and no wait either.
class SilentSpeaker : public Speaker {
 public:
  void SoundOn(uint16_t) override {}
  void SoundOff() override {}
  void DelayMs(uint32_t) override {}
  void Beep() override {}
};

}  // namespace quillbrook
