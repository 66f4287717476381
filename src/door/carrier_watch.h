#pragma once
// Whether the call is still on: the BBS's end signals and the caller's
// carrier, asked at every print, on every pass of a wait and between the
// steps of long phases. Each ends the call with its reason when it is over.
#include <cstddef>

#include "platform/system/signals.h"

namespace quillbrook {

struct Door;

// A SIGHUP ends the call as a lost carrier, a SIGTERM or SIGINT as a
// hang-up.
void EndOnPendingSignal(Door& door);
// Ends the call as that kind of end asks; kNone does nothing.
void EndAs(Door& door, SignalEnd end);

// A pending end signal, then, while the carrier is watched, a carrier gone.
void CarrierWatchStep(Door& door);
// The same at a print, with the carrier asked of the line once a step of the
// coarse clock (a few milliseconds; a wait asks it on each pass) or once
// the prints have sent a few writes' worth since, whichever comes first:
// a screen of lines costs the line one question, not one a line, and no
// reading of the precise clock. A carrier lost in the middle of a burst of
// prints ends the call within a few milliseconds, or a few kilobytes, of
// output.
constexpr size_t kPrintedPerCarrierQuestion = 16 * 1024;
void PrintCarrierStep(Door& door);

}  // namespace quillbrook
