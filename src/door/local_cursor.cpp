#include "door/local_cursor.h"

#include "platform/system/ascii.h"

namespace quillbrook {

void SetLocalCursor(LocalConsole& console, LocalScreen& screen, char letter) {
  letter = AsciiUpper(letter);
  switch (letter) {
    case 'B': console.SetCursorType(0, 7); break;
    case 'H': console.SetCursorType(4, 7); break;
    case 'U': console.SetCursorType(6, 7); break;
    case 'N': console.SetCursorType(0x20, 0); return;
    default: return;
  }
  screen.cursorShape = letter;
}

void RestoreLocalCursor(LocalConsole& console, LocalScreen& screen) {
  SetLocalCursor(console, screen, screen.cursorShape);
}

}  // namespace quillbrook
