#pragma once
// What one key of a chat shows on both sides, given where the cursor stands
// (1-based column) in a window of the given width.
#include <cstdint>
#include <string>

namespace quillbrook {

// Enter starts a new line; Backspace (or DEL) rubs out the character before
// the cursor, never past the line's start; a character that would stand in
// the last column goes to a new line first, so the cursor never waits at the
// edge where terminals disagree. Other control keys show nothing.
std::string ChatEcho(uint8_t key, int column, int width);

}  // namespace quillbrook
