#pragma once
// The caller's side goes on answering a transfer for a moment after its end:
// a receiver's reply to the cancel, its last headers, keys typed meanwhile.
// None of it is a key for the door.
#include <cstdint>

#include "platform/line/serial_line.h"
#include "platform/system/clock.h"
#include "platform/transfer/file_transfer.h"

namespace quillbrook {

// A round trip to a caller across the world and back, with room to spare.
constexpr uint32_t kCallerQuietTicks = 9;  // half a second
// A caller who never stops sending does not hold the door longer.
constexpr uint32_t kMostDiscardTicks = 91;  // 5 seconds

// Throws away what the caller sends until nothing has come for kCallerQuietTicks,
// for at most kMostDiscardTicks. After the door's cancel (answerOwed) the
// quiet counts only once the receiver's own cancel (five CAN in a row) has
// come: the line may still carry much of what went before the cancel, so
// the answer can come long after it, and a quiet line meanwhile is no sign
// of the end. The watch is asked on every pass, shown the transfer's last
// progress marked over, and ends the wait early when it stops it (the
// caller gone, the door ending).
void DiscardInputUntilQuiet(SerialLine& line, TransferWatch& watch, Clock& clock,
                            TransferProgress last, bool answerOwed = false);

}  // namespace quillbrook
