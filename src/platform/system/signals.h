#pragma once
// How the door learns of signals. The BBS sends SIGHUP when the caller hangs
// up and SIGTERM a few seconds later; both are noticed at the next print,
// wait pass or block of the tally, which end the door through the one exit
// path.
#include <csignal>
#include <functional>
#include <optional>

#include "platform/system/program_end.h"

namespace quillbrook {

enum class SignalEnd { kNone, kLostCarrier, kTerminate };

// The signals that end the door: SIGHUP a lost carrier, SIGTERM and SIGINT
// a hang-up.
inline constexpr int kEndSignals[] = {SIGHUP, SIGTERM, SIGINT};

// From now on the first end signal is remembered, the later ones are only
// counted; nothing is pending when this returns. SIGPIPE is ignored, a closed line
// shows as a lost carrier instead; so is SIGXFSZ, a write past the BBS's
// file-size limit fails like a full disk instead of killing the door.
void InstallEndSignalHandlers();
// A write to a closed pipe or socket (the caller's line, a program's input)
// must end in EPIPE, not in a signal that kills the door. A handler that
// someone installed on purpose is left in place.
void IgnoreSigpipeUnlessHandled();
// The ending the first end signal asked for, kNone while none came.
SignalEnd PendingSignalEnd();
// How many end signals came since the handlers were installed: a wait on
// the way out, when the first one may be long in, ends on the next.
int EndSignalsReceived();
// Readable once an ending signal has come in since it was last drained (-1
// before the handlers are installed): a wait polls it, so that a signal
// ends the wait at once.
int EndSignalDescriptor();
void DrainEndSignalDescriptor();

// Runs the body; a division by zero, a bad memory access or a stack
// overflow inside it comes back as the run-time error DOS would have
// reported (200, 204, 202) with the faulting place.
std::optional<RunTimeError> RunTrappingFaults(const std::function<void()>& body);

}  // namespace quillbrook
