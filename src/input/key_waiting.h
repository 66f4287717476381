#pragma once

namespace quillbrook {

struct Door;

// Whether a local key or, in a remote call, a byte from the caller waits.
bool KeyOrByteWaiting(Door& door);
// Empties the local keyboard and, in a remote call, the line's input.
void FlushAllInput(Door& door);
// In a remote call, empties the line's output.
void FlushLineOutput(Door& door);
void FlushAllPending(Door& door);

}  // namespace quillbrook
