#pragma once
#include <cstdint>

#include "platform/screen/local_console.h"

namespace quillbrook {

// The local screen as the door found it, and the cursor shape it set last.
struct LocalScreen {
  char cursorShape = 'U';  // last visible shape set
  uint8_t savedTextAttribute = 0x07;
  uint8_t savedVideoMode = 3;
};

// Sets the local cursor shape by letter: B block, H half block, U underline,
// N hidden; any other letter does nothing.
void SetLocalCursor(LocalConsole& console, LocalScreen& screen, char letter);
// Applies the last visible shape set again ("U" while none was set).
void RestoreLocalCursor(LocalConsole& console, LocalScreen& screen);

}  // namespace quillbrook
