#pragma once

namespace quillbrook {

struct Door;

// A caller's line that takes no byte for this long counts as a caller gone.
constexpr int kLineHeldLimitSecs = 180;

// Waits in the one blocking wait until the line's transmit buffer has room.
// Meanwhile an ending signal ends the door at once, and so does the time
// limit and a line that takes nothing for kLineHeldLimitSecs: their texts
// can no longer reach the caller and go to the local screen alone. False
// when the carrier is gone while it waits: the byte is given up and the
// next print ends the door for the lost carrier.
bool WaitForRoom(Door& door);

}  // namespace quillbrook
