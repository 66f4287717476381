#include "door/long_phase.h"

#include <algorithm>
#include <cstdint>

#include "door/carrier_watch.h"
#include "door/door.h"
#include "door/local_keys.h"

namespace quillbrook {

namespace {

// The most steps between two check points: at a microsecond a step, a
// fraction of a millisecond; at a slow step the clock is still read soon.
constexpr uint32_t kMostStepsBetweenPoints = 256;

// What the door printed before the phase, or in it, is shown: the caller
// gets what the line holds back (a TCP connection's partial segment), the
// presenters draw the local screen, and with it the monitors are served.
void ShowWhatWasPrinted(Door& door) {
  if (SerialLine* line = CallerLine(door)) line->SendPending();
  door.platform.local.Flush();
}

// Where one phase stands between its check points.
class PhaseWatch {
 public:
  explicit PhaseWatch(Door& door)
      : door_(door), askedAtTick_(door.platform.clock.Ticks() - 1), pointAtMs_(door.platform.clock.Milliseconds()),
        servedAtMs_(pointAtMs_) {}

  void Step() {
    EndOnPendingSignal(EndingOf(door_));
    if (--stepsLeft_ > 0) return;
    Clock& clock = door_.platform.clock;
    const uint64_t ms = clock.Milliseconds();
    Pace(ms - pointAtMs_);
    pointAtMs_ = ms;
    const uint32_t tick = clock.Ticks();
    if (tick != askedAtTick_) {
      askedAtTick_ = tick;
      servedAtMs_ = ms;
      CarrierWatchStep(CarrierWatchOf(door_));
      TakeKeysOutsideAWait(door_);
      ShowWhatWasPrinted(door_);
      return;
    }
    if (ms != servedAtMs_) {
      servedAtMs_ = ms;
      door_.platform.monitor.KeyWaiting();  // serves the socket; the keys wait for the next key wait
    }
  }

 private:
  // Twice the steps while a point comes within the same millisecond as the
  // last; as many fewer as the milliseconds between them were more than one.
  void Pace(uint64_t msSinceLastPoint) {
    if (msSinceLastPoint == 0) {
      stride_ = std::min(stride_ * 2, kMostStepsBetweenPoints);
    } else if (msSinceLastPoint > 1) {
      stride_ = std::max<uint32_t>(1, static_cast<uint32_t>(stride_ / std::min<uint64_t>(msSinceLastPoint, stride_)));
    }
    stepsLeft_ = stride_;
  }

  Door& door_;
  uint32_t askedAtTick_;
  uint64_t pointAtMs_;
  uint64_t servedAtMs_;
  uint32_t stride_ = 1;
  uint32_t stepsLeft_ = 1;
};

}  // namespace

std::function<void()> LongPhaseCheck(Door& door) {
  return [watch = PhaseWatch(door)]() mutable { watch.Step(); };
}

}  // namespace quillbrook
