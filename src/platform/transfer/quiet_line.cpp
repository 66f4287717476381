/*
 * Empties the caller's input after a transfer in a loop of read, check and wait, with a flush
 * before and after.
 */
#include "platform/transfer/quiet_line.h"

#include <array>

#include "platform/system/event_timer.h"

namespace quillbrook {

void DiscardInputUntilQuiet(SerialLine& line, TransferWatch& watch, Clock& clock,
                            TransferProgress last) {
  last.over = true;
  line.FlushInput();
  const uint32_t start = clock.Ticks();
  uint32_t quietSince = start;
  std::array<uint8_t, 4096> piece;
  for (;;) {
    uint32_t now = clock.Ticks();
    if (line.ReceiveBytes(piece) > 0) quietSince = now;
    // Fresh bytes move only quietSince: silence from tick 100 ends the loop at 109, while steady
    // input runs until 91 ticks after start.
    if (now - quietSince >= kCallerQuietTicks || now - start >= kMostDiscardTicks) break;
    if (watch.Check(last) != TransferStop::kNone) break;
    WaitSet set;
    set.WakeWithin(MsUntilTicks(kCallerQuietTicks, now - quietSince));
    line.AddToWait(set);
    watch.AddToWait(set);
    clock.Wait(set);
    line.TakeReady(set);
    watch.TakeReady(set);
  }
  line.FlushInput();
}

}  // namespace quillbrook
