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
void ShowWhatWasPrinted(SerialLine* line, LocalConsole& local) {
  if (line) line->SendPending();
  local.Flush();
}

// Where one phase stands between its check points.
class PhaseWatch {
 public:
  PhaseWatch(const CarrierWatch& carrier, const LocalKeys& keys, SysopConsole& sysop, LocalConsole& local,
             NodeMonitor& monitor)
      : carrier_(carrier), keys_(keys), sysop_(sysop), local_(local), monitor_(monitor),
        askedAtTick_(carrier.clock.Ticks() - 1), pointAtMs_(carrier.clock.Milliseconds()), servedAtMs_(pointAtMs_) {}

  void Step() {
    EndOnPendingSignal(carrier_.ending);
    if (--stepsLeft_ > 0) return;
    Clock& clock = carrier_.clock;
    const uint64_t ms = clock.Milliseconds();
    Pace(ms - pointAtMs_);
    pointAtMs_ = ms;
    const uint32_t tick = clock.Ticks();
    if (tick != askedAtTick_) {
      askedAtTick_ = tick;
      servedAtMs_ = ms;
      CarrierWatchStep(carrier_);
      TakeKeysOutsideAWait(keys_, sysop_);
      ShowWhatWasPrinted(carrier_.flags.localMode ? nullptr : carrier_.port.get(), local_);
      return;
    }
    if (ms != servedAtMs_) {
      servedAtMs_ = ms;
      monitor_.KeyWaiting();  // serves the socket; the keys wait for the next key wait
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

  const CarrierWatch carrier_;
  const LocalKeys keys_;
  SysopConsole& sysop_;
  LocalConsole& local_;
  NodeMonitor& monitor_;
  uint32_t askedAtTick_;
  uint64_t pointAtMs_;
  uint64_t servedAtMs_;
  uint32_t stride_ = 1;
  uint32_t stepsLeft_ = 1;
};

}  // namespace

std::function<void()> LongPhaseCheck(Door& door) {
  return [watch = PhaseWatch(CarrierWatchOf(door), LocalKeysOf(door), door.platform.sysop, door.platform.local,
                             door.platform.monitor)]() mutable { watch.Step(); };
}

}  // namespace quillbrook
