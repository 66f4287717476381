#pragma once
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "platform/keyboard/keyboard.h"
#include "platform/system/clock.h"
#include "platform/system/event_timer.h"

namespace quillbrook::testing {

// Gives the keys a test puts in, one by one.
class FakeKeyboard : public Keyboard {
 public:
  bool KeyWaiting() override {
    if (onKeyWaiting) onKeyWaiting();
    if (late_ && clock_->Ticks() >= late_->dueTick) {
      keys.push_back(late_->key);
      late_.reset();
    }
    return !keys.empty();
  }
  uint8_t ReadKey() override {
    uint8_t key = keys.front();
    keys.pop_front();
    return key;
  }
  void Flush() override { keys.clear(); }
  // The wait watches waitFd, as a terminal's descriptor, and wakes when a
  // late key is due.
  void AddToWait(WaitSet& set) override {
    waitSlot_ = set.Add(waitFd, POLLIN);
    if (late_) set.WakeWithin(MsUntilTicks(late_->dueTick, clock_->Ticks()));
  }
  // What made waitFd readable is taken, as a read of it would take it.
  void TakeReady(const WaitSet& set) override {
    char byte;
    if (set.Ready(waitSlot_) & POLLIN) (void)!read(waitFd, &byte, 1);
    waitSlot_ = -1;
  }
  // A key that arrives once the clock's ticks reach dueTick.
  void KeyAt(Clock& clock, uint32_t dueTick, uint8_t key) {
    clock_ = &clock;
    late_ = Late{dueTick, key};
  }

  std::deque<uint8_t> keys;
  // Runs at every question whether a key waits: a test can let a key arrive
  // in the middle of a loop.
  std::function<void()> onKeyWaiting;
  int waitFd = -1;  // -1: none

 private:
  struct Late {
    uint32_t dueTick;
    uint8_t key;
  };
  Clock* clock_ = nullptr;
  std::optional<Late> late_;
  int waitSlot_ = -1;
};

}  // namespace quillbrook::testing
