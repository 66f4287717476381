/*
 * Folds the keyboard's characters and extended keys into one-byte codes.
 */
#include "input/read_local_key.h"

namespace quillbrook {

uint8_t ExtendedKeyCode(uint8_t scan) {
  const bool shiftTab = scan == 15;
  const bool altLetter = (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) ||
                         (scan >= 44 && scan <= 50);
  const bool functionKey = scan >= 59 && scan <= 68;
  const bool cursorBlock = (scan >= 71 && scan <= 73) || scan == 75 || scan == 77 ||
                           (scan >= 79 && scan <= 127);
  // Adding 128 lifts these scan codes above plain ASCII: 72 becomes 200.
  if (shiftTab || altLetter || functionKey || cursorBlock) return static_cast<uint8_t>(scan + 128);
  // Alt-9 to Alt-=, Ctrl-PgUp, F11, F12 and their forms move down to 134-146.
  if (scan >= 128 && scan <= 140) return static_cast<uint8_t>(scan + 6);
  // Scan codes in no group, such as 74, stay unchanged.
  return scan;
}

uint8_t ReadLocalKey(Keyboard& keyboard) {
  const uint8_t character = keyboard.ReadKey();
  if (character != 0) return character;
  // A zero character announces an extended key, so the second read must follow to fetch its scan
  // code.
  return ExtendedKeyCode(keyboard.ReadKey());
}

}  // namespace quillbrook
