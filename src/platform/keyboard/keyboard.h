#pragma once
#include <cstdint>

#include "platform/system/wait_set.h"

namespace quillbrook {

// The sysop's local keyboard. An extended key reads as 0, then its BIOS scan
// code on the next read.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual bool KeyWaiting() = 0;
  virtual uint8_t ReadKey() = 0;
  virtual void Flush() = 0;
  // Puts the keyboard's terminal back in its own mode; also on the exit path.
  // Resume takes it over again (after a program that ran on the terminal).
  virtual void Restore() {}
  virtual void Resume() {}
  // Taking part in a wait: the descriptors that become readable when a key
  // arrives (the terminal, a node monitor's socket and connections), and
  // what the wait found on them.
  virtual void AddToWait(WaitSet&) {}
  virtual void TakeReady(const WaitSet&) {}
};

}  // namespace quillbrook
