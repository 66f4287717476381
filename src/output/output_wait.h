#pragma once

#include "output/printer.h"

namespace quillbrook {

// A caller's line that takes no byte for this long counts as a caller gone.
constexpr int kLineHeldLimitSecs = 180;
// A line that takes no byte for this long has stopped: the caller no longer
// reads. A caller whose time is up has the call ended there for the time
// limit; a line that takes bytes, however slowly, is never cut for the
// time, which is watched where the door waits for a key. The kernel makes
// room in steps (a pty a few kilobytes at a time, a socket a whole write
// of the door's): a caller reading at 2,400 bps leaves the door without
// room for 15 s on a pty and 21 s on a Unix socket, so the bound is twice
// what a 2,400 bps caller needs.
constexpr int kLineStoppedSecs = 30;

// Waits in the one blocking wait until the line's transmit buffer has room.
// Meanwhile an ending signal ends the door at once; a line that takes
// nothing for kLineHeldLimitSecs ends it as a caller gone, and for
// kLineStoppedSecs when the caller's time is up. Those endings' texts
// can no longer reach the caller and go to the local screen alone. False
// when the carrier is gone while it waits: the byte is given up and the
// next print ends the door for the lost carrier.
bool WaitForRoom(const Printer& print);

// Before a hang-up that follows texts for the caller: waits while the line
// takes what it holds, so that a caller who reads slowly still gets them.
// It ends when the transmit buffer is empty (what the device holds goes on
// after the hang-up), when the line has taken nothing for
// kLineStoppedSecs, when the carrier is gone, or at once when an end
// signal comes. It ends nothing itself.
void WaitUntilSent(const Printer& print);

}  // namespace quillbrook
