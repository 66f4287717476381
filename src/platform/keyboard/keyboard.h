#pragma once
#include <cstdint>

#include "platform/system/wait_set.h"

namespace quillbrook {

// Where a local key was typed: at the door's own terminal, or at a node
// monitor attached to the door.
enum class KeySource { kTerminal, kMonitor };

// A local key as the wait loop offers it to the sysop console. A typed CP437
// character from 80h up has the code of some extended key, so the code alone
// cannot tell a typed "\xA0" from Alt-D.
struct LocalKey {
  uint8_t code = 0;       // the wait's key code
  bool extended = false;  // a function, cursor, editing or Alt key; else a typed character
  KeySource source = KeySource::kTerminal;
};

// The sysop's local keyboard. An extended key reads as 0, then its BIOS scan
// code on the next read.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual bool KeyWaiting() = 0;
  virtual uint8_t ReadKey() = 0;
  virtual void Flush() = 0;
  // Where the last read came from; both reads of an extended key come from
  // one place.
  virtual KeySource LastReadSource() const { return KeySource::kTerminal; }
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
