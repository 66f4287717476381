#pragma once
#include <cstdint>
#include <deque>
#include <functional>

#include "platform/keyboard/keyboard.h"

namespace quillbrook::testing {

// Gives the keys a test puts in, one by one.
class FakeKeyboard : public Keyboard {
 public:
  bool KeyWaiting() override {
    if (onKeyWaiting) onKeyWaiting();
    return !keys.empty();
  }
  uint8_t ReadKey() override {
    uint8_t key = keys.front();
    keys.pop_front();
    return key;
  }
  void Flush() override { keys.clear(); }
  std::deque<uint8_t> keys;
  // Runs at every question whether a key waits: a test can let a key arrive
  // in the middle of a loop.
  std::function<void()> onKeyWaiting;
};

}  // namespace quillbrook::testing
