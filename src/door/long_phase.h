#pragma once
// Phases that run long without a key wait (the tally of a large log, a text
// file read chunk by chunk, the scan of a large directory) ask between their
// steps whether the call is still on, so that a caller who hangs up ends the
// door as at a print and not only when the BBS sends its signal.
#include <functional>

namespace quillbrook {

struct Door;

// The check to run between the steps of one such phase. An ending signal
// ends the door at the step it comes in. The clock is read only at check
// points, every so many steps: their number grows while the steps are so
// quick that less than a millisecond lies between two points and shrinks
// as soon as more does, so that a step of a microsecond pays next to
// nothing for the clock, and at most a few hundred steps lie between two
// points however slow they turn. At the first point of every millisecond
// the node's monitors are served (a listing is answered, an attach gets
// the screen, as fast as at a wait). At the first point of every clock
// tick (about 55 ms), and at the phase's first step, the carrier is asked
// (a lost carrier ends the door with 99, as at a print), the sysop's keys
// are taken (a hot key that ends the call, hang-up, throw-out or lockout,
// ends it there; the others are kept for the next wait, door/local_keys.h)
// and what was printed goes out: to the caller (nothing waits in the line
// for the phase's end) and to the local screen's presenters.
std::function<void()> LongPhaseCheck(Door& door);

}  // namespace quillbrook
