#include "door/local_screen.h"

#include <string>

#include "platform/system/ascii.h"

namespace quillbrook {

void WriteLocalMessage(LocalConsole& local, std::string_view text) { local.WritePlain(text); }

void SetLocalCursor(LocalConsole& local, LocalScreen& screen, char letter) {
  letter = AsciiUpper(letter);
  switch (letter) {
    case 'B': local.SetCursorType(0, 7); break;
    case 'H': local.SetCursorType(4, 7); break;
    case 'U': local.SetCursorType(6, 7); break;
    case 'N': local.SetCursorType(0x20, 0); return;
    default: return;
  }
  screen.cursorShape = letter;
}

void RestoreLocalCursor(LocalConsole& local, LocalScreen& screen) { SetLocalCursor(local, screen, screen.cursorShape); }

// A name or a value from the BBS may hold control characters: standard
// error shows them as stand-ins, and the line stays one line.
void TellSysop(ErrorOutput& errors, std::string_view line) { errors.WriteLine("quillbrook: " + std::string(line)); }

}  // namespace quillbrook
