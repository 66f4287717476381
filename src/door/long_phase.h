#pragma once
// Phases that run long without a key wait (the tally of a large log, a text
// file read chunk by chunk, the scan of a large directory) ask between their
// steps whether the call is still on, so that a caller who hangs up ends the
// door as at a print and not only when the BBS sends its signal.
#include <functional>

namespace quillbrook {

struct Door;

// The check to run between the steps of one such phase. An ending signal
// ends the door at once; the carrier is asked once a clock tick at most
// (about 55 ms), at the first step and then at the first step of every new
// tick, so that a step of a few microseconds pays only for a clock reading.
// A lost carrier ends the door with 99, as at a print. At the same steps
// the sysop's keys are taken: a hot key that ends the call (hang-up,
// throw-out, lockout) ends it there, the others are kept for the next wait
// (door/local_keys.h). And what was printed goes out: to the caller
// (nothing waits in the line for the phase's end), to the local screen's
// presenters, and to the node's monitors, whose socket is served there, so
// that a listing is answered and an attach gets the screen however long
// the phase runs.
std::function<void()> LongPhaseCheck(Door& door);

}  // namespace quillbrook
