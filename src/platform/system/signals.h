#pragma once
// How the door learns of signals. The BBS sends SIGHUP when the caller hangs
// up and SIGTERM a few seconds later; both are noticed at the next print,
// wait pass or block of the tally, which end the door through the one exit
// path.
#include <functional>
#include <optional>

#include "platform/system/program_end.h"

namespace quillbrook {

enum class SignalEnd { kNone, kLostCarrier, kTerminate };

// SIGHUP, SIGTERM and SIGINT are remembered; SIGPIPE is ignored, a closed
// line shows as a lost carrier instead.
void InstallEndSignalHandlers();
SignalEnd PendingSignalEnd();
// Readable once an ending signal has come in (-1 before the handlers are
// installed): a wait polls it, so that a signal ends the wait at once.
int EndSignalDescriptor();
void DrainEndSignalDescriptor();

// Runs the body; a division by zero, a bad memory access or a stack
// overflow inside it comes back as the run-time error DOS would have
// reported (200, 204, 202) with the faulting place.
std::optional<RunTimeError> RunTrappingFaults(const std::function<void()>& body);

}  // namespace quillbrook
