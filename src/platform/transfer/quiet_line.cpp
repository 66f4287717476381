/*
 * Each pass reads and drops what the line holds, then stops on enough quiet, on the time limit or
 * on the watch's word, and otherwise sleeps in one wait shared by line and watch. The final flush
 * runs on every way out.
 */
#include "platform/transfer/quiet_line.h"

#include <array>

#include "platform/system/event_timer.h"

namespace quillbrook {

namespace {

constexpr uint8_t kCan = 0x18;
constexpr int kCancelRun = 5;  // CANs in a row end a Z-Modem session

}  // namespace

void DiscardInputUntilQuiet(SerialLine& line, TransferWatch& watch, Clock& clock,
                            TransferProgress last, bool answerOwed) {
  last.over = true;
  const uint32_t start = clock.Ticks();
  uint32_t quietSince = start;
  bool answered = !answerOwed;
  // Kept across passes, so a run split between two reads still counts: three CANs ending one piece
  // and two opening the next make five.
  int cans = 0;
  std::array<uint8_t, 4096> piece;
  for (;;) {
    uint32_t now = clock.Ticks();
    // Read rather than flushed, so that an answer already there is seen.
    const size_t got = line.ReceiveBytes(piece);
    if (got > 0) quietSince = now;
    for (size_t i = 0; i < got && !answered; ++i) {
      cans = piece[i] == kCan ? cans + 1 : 0;
      answered = cans >= kCancelRun;
    }
    if ((answered && now - quietSince >= kCallerQuietTicks) || now - start >= kMostDiscardTicks) break;
    if (watch.Check(last) != TransferStop::kNone) break;
    WaitSet set;
    set.WakeWithin(answered ? MsUntilTicks(kCallerQuietTicks, now - quietSince)
                            : MsUntilTicks(kMostDiscardTicks, now - start));
    line.AddToWait(set);
    watch.AddToWait(set);
    clock.Wait(set);
    line.TakeReady(set);
    watch.TakeReady(set);
  }
  line.FlushInput();
}

}  // namespace quillbrook
