#pragma once

namespace quillbrook {

struct Door;

// Sets the local cursor shape by letter: B block, H half block, U underline,
// N hidden; any other letter does nothing.
void SetLocalCursor(Door& door, char letter);
// Applies the last visible shape set again ("U" while none was set).
void RestoreLocalCursor(Door& door);

}  // namespace quillbrook
