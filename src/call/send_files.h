#pragma once
// Sending files to the caller while the door's watches keep running: a lost
// carrier ends the door with 99, the end of the time limit aborts the
// transfer and hangs up, a signal ends it as everywhere, Esc on the local
// keyboard aborts the transfer alone. The sysop's other keys are kept for
// the wait after the transfer and act there in the order typed; one that
// ends the call (hang-up, throw-out, lockout) aborts the transfer, or cuts
// the quiet tail after it short, so that it ends the call at once.
#include <string>
#include <vector>

#include "platform/transfer/file_transfer.h"

namespace quillbrook {

struct Door;

// The files are host paths. Gives the result of a transfer that the door
// survives (sent, refused, failed, aborted with Esc); the other endings
// leave through the exit path. In a local call nothing is sent.
TransferResult SendFilesToCaller(Door& door, FileTransfer& transfer,
                                 const std::vector<std::string>& hostPaths,
                                 const TransferShown& show = {});

}  // namespace quillbrook
