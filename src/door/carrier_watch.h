#pragma once
// Whether the call is still on: the BBS's end signals and the caller's
// carrier, asked at every print, on every pass of a wait and between the
// steps of long phases. Each ends the call with its reason when it is over.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "door/door_flags.h"
#include "door/ending.h"
#include "platform/line/serial_line.h"
#include "platform/system/clock.h"
#include "platform/system/signals.h"

namespace quillbrook {

// A SIGHUP ends the call as a lost carrier, a SIGTERM or SIGINT as a
// hang-up.
void EndOnPendingSignal(const EndingPlace& place);
// Ends the call as that kind of end asks; kNone does nothing.
void EndAs(const EndingPlace& place, SignalEnd end);

// When the prints last asked the line for its carrier, and what they have
// sent since. The carrier watch and the output path alone change it.
struct CarrierQuestion {
  uint64_t askedAtMs = ~uint64_t{0};  // Clock::CoarseMilliseconds of the last question
  size_t printedSince = 0;            // bytes the prints have sent since
};

// What the watch asks and where it ends the call.
struct CarrierWatch {
  const DoorFlags& flags;
  const std::unique_ptr<SerialLine>& port;  // empty in a local call
  Clock& clock;
  CarrierQuestion& question;
  EndingPlace ending;
};

// A pending end signal, then, while the carrier is watched, a carrier gone.
void CarrierWatchStep(const CarrierWatch& watch);
// The same at a print, with the carrier asked of the line once a step of the
// coarse clock (a few milliseconds; a wait asks it on each pass) or once
// the prints have sent a few writes' worth since, whichever comes first:
// a screen of lines costs the line one question, not one a line, and no
// reading of the precise clock. A carrier lost in the middle of a burst of
// prints ends the call within a few milliseconds, or a few kilobytes, of
// output.
constexpr size_t kPrintedPerCarrierQuestion = 16 * 1024;
void PrintCarrierStep(const CarrierWatch& watch);

}  // namespace quillbrook
