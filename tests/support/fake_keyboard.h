#pragma once
#include <poll.h>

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
  // The wait watches waitFd for the keyboard, as a terminal's descriptor.
  void AddToWait(WaitSet& set) override { set.Add(waitFd, POLLIN); }
  std::deque<uint8_t> keys;
  int waitFd = -1;  // -1: none
  // Runs at every question whether a key waits: a test can let a key arrive
  // in the middle of a loop.
  std::function<void()> onKeyWaiting;
};

}  // namespace quillbrook::testing
