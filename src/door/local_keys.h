#pragma once
// The sysop's local keys as the door takes them: whole keys (the keyboard
// gives an extended key as a 0 and its scan code), and the keys taken
// where the door was not waiting for a key (a long phase, a transfer),
// kept in the order typed for the next wait.
#include <cstdint>
#include <deque>

#include "door/sysop_console.h"
#include "platform/keyboard/keyboard.h"

namespace quillbrook {

// The sysop's keys: the keyboard, and the keys taken where the door was not
// waiting for a key (a long phase, a transfer), oldest first: the next
// wait takes them before the keyboard's.
struct LocalKeys {
  Keyboard& keyboard;
  std::deque<LocalKey>& kept;
};

// The key code of an extended key's scan code.
uint8_t ExtendedKeyCode(uint8_t scan);
// Reads one key from the keyboard (one must be waiting): a character is its
// own code, an extended key gets its code from its scan code, mostly scan +
// 128; with whether it was an extended key and where it was typed.
LocalKey TakeLocalKey(Keyboard& keyboard);

// Whether a local key waits, kept or on the keyboard.
bool LocalKeyWaiting(const LocalKeys& keys);
// The oldest kept key, else the keyboard's next (one must be waiting).
LocalKey NextLocalKey(const LocalKeys& keys);

// Between the steps of a phase that runs without a key wait: takes the keys
// the keyboard holds. A hot key that ends the call (the sysop's hang-up,
// throw-out, lockout) is handed to the sysop console at once, which ends
// the call as it would at a wait; every other key is kept, so that it acts
// at the next wait as if it had been pressed there.
void TakeKeysOutsideAWait(const LocalKeys& keys, SysopConsole& sysop);

}  // namespace quillbrook
