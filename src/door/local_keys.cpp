#include "door/local_keys.h"


namespace quillbrook {

uint8_t ExtendedKeyCode(uint8_t scan) {
  const bool shiftTab = scan == 15;
  const bool altLetter = (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) ||
                         (scan >= 44 && scan <= 50);
  const bool functionKey = scan >= 59 && scan <= 68;
  const bool cursorBlock = (scan >= 71 && scan <= 73) || scan == 75 || scan == 77 ||
                           (scan >= 79 && scan <= 127);
  if (shiftTab || altLetter || functionKey || cursorBlock) return static_cast<uint8_t>(scan + 128);
  // Alt-9 to Alt-=, Ctrl-PgUp, F11, F12 and their forms move down to 134-146.
  if (scan >= 128 && scan <= 140) return static_cast<uint8_t>(scan + 6);
  return scan;
}

LocalKey TakeLocalKey(Keyboard& keyboard) {
  const uint8_t character = keyboard.ReadKey();
  if (character != 0) return {character, false, keyboard.LastReadSource()};
  const uint8_t scan = keyboard.ReadKey();
  return {ExtendedKeyCode(scan), true, keyboard.LastReadSource()};
}

bool LocalKeyWaiting(const LocalKeys& keys) { return !keys.kept.empty() || keys.keyboard.KeyWaiting(); }

LocalKey NextLocalKey(const LocalKeys& keys) {
  if (keys.kept.empty()) return TakeLocalKey(keys.keyboard);
  const LocalKey key = keys.kept.front();
  keys.kept.pop_front();
  return key;
}

void TakeKeysOutsideAWait(const LocalKeys& keys, SysopConsole& sysop) {
  Keyboard& keyboard = keys.keyboard;
  while (keyboard.KeyWaiting()) {
    LocalKey key = TakeLocalKey(keyboard);
    // The console takes it unless a hot key of its own is running (a chat
    // showing its screen), which then gets it at its next wait.
    if (sysop.EndsCall(key) && sysop.HandleHotKey(key)) continue;
    keys.kept.push_back(key);
  }
}

}  // namespace quillbrook
