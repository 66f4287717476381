/*
 * Turns each speaker call into a short text in one list, so a test can compare a whole tune,
 * pauses included, in order; a delay is noted without waiting.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen/speaker.h"

namespace quillbrook::testing {

// Notes every call it was asked to make.
class FakeSpeaker : public Speaker {
 public:
  void SoundOn(uint16_t hertz) override { calls.push_back("on " + std::to_string(hertz)); }
  void SoundOff() override { calls.push_back("off"); }
  void DelayMs(uint32_t ms) override { calls.push_back("wait " + std::to_string(ms)); }
  void Beep() override { calls.push_back("beep"); }
  std::vector<std::string> calls;
};

}  // namespace quillbrook::testing
