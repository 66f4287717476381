#pragma once
#include <cstdint>

namespace quillbrook {

struct Door;

// One key from the local keyboard or the caller, with the caller's ANSI
// cursor keys turned into the local keys' codes. The watches run while it
// waits and may end the door.
uint8_t WaitKey(Door& door);

// The raw wait: one key or byte, no cursor-key decoding.
uint8_t KeyWaitLoop(Door& door);

// The byte the line has just reported waiting; a line error empties the
// line's input, the byte is delivered all the same.
uint8_t ReceiveRemoteByte(Door& door);

constexpr int kEscapeWait = 1999;  // immediate tests for the byte after ESC

}  // namespace quillbrook
