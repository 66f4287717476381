/*
 * Turns a shape letter into the local console's cursor setting and keeps the last visible one for
 * the restore.
 */
#include "door/local_cursor.h"

#include "door/door.h"
#include "platform/system/ascii.h"

namespace quillbrook {

void SetLocalCursor(Door& door, char letter) {
  letter = AsciiUpper(letter);
  LocalConsole& console = door.platform.local;
  switch (letter) {
    case 'B': console.SetCursorType(0, 7); break;
    case 'H': console.SetCursorType(4, 7); break;
    case 'U': console.SetCursorType(6, 7); break;
    // Returns before the letter is stored, so a restore brings the visible shape back.
    case 'N': console.SetCursorType(0x20, 0); return;
    default: return;
  }
  door.localScreen.cursorShape = letter;
}

void RestoreLocalCursor(Door& door) { SetLocalCursor(door, door.localScreen.cursorShape); }

}  // namespace quillbrook
