#pragma once
#include <cstdint>

namespace quillbrook {

struct Door;

// The local screen as the door found it, and the cursor shape it set last.
struct LocalScreen {
  char cursorShape = 'U';  // last visible shape set
  uint8_t savedTextAttribute = 0x07;
  uint8_t savedVideoMode = 3;
};

// Sets the local cursor shape by letter: B block, H half block, U underline,
// N hidden; any other letter does nothing.
void SetLocalCursor(Door& door, char letter);
// Applies the last visible shape set again ("U" while none was set).
void RestoreLocalCursor(Door& door);

}  // namespace quillbrook
