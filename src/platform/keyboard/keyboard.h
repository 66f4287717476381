#pragma once
#include <cstdint>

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
  // A descriptor that becomes readable when a key arrives, for a wait that
  // blocks; -1 when there is none.
  virtual int PollDescriptor() const { return -1; }
};

}  // namespace quillbrook
