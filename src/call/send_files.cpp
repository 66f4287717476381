#include "call/send_files.h"

#include "door/carrier_watch.h"
#include "door/door.h"
#include "door/ending.h"
#include "door/local_keys.h"
#include "door/time_remaining.h"
#include "input/wait_key.h"
#include "output/door_printer.h"
#include "platform/system/ascii.h"
#include "platform/system/signals.h"

namespace quillbrook {

namespace {

enum class TransferEnding { kNone, kLostCarrier, kTimeUp, kSignal };

class DoorTransferWatch : public TransferWatch {
 public:
  // carrier: the line's flags, the line and the clock; the watch ends
  // nothing itself, it tells the transfer to stop and why.
  DoorTransferWatch(const LocalKeys& keys, LocalConsole& local, SysopConsole& sysop, const CarrierWatch& carrier,
                    const CallTime& callTime, const TransferShown& show)
      : keys_(keys), local_(local), sysop_(sysop), carrier_(carrier), callTime_(callTime), show_(show) {}

  void AddToWait(WaitSet& set) override {
    keys_.keyboard.AddToWait(set);
    local_.AddToWait(set);
  }
  void TakeReady(const WaitSet& set) override {
    keys_.keyboard.TakeReady(set);
    local_.TakeReady(set);
  }

  TransferStop Check(const TransferProgress& progress) override {
    if (show_) show_(progress);
    switch (PendingSignalEnd()) {
      case SignalEnd::kNone: break;
      case SignalEnd::kLostCarrier: return End(TransferEnding::kSignal, TransferStop::kQuit);
      case SignalEnd::kTerminate: return End(TransferEnding::kSignal, TransferStop::kCancel);
    }
    if (carrier_.flags.carrierWatch && !carrier_.port->CarrierPresent()) {
      return End(TransferEnding::kLostCarrier, TransferStop::kQuit);
    }
    if (carrier_.flags.timeLimitOn && TimeRemaining(callTime_, carrier_.clock.Now()) <= 0) {
      return End(TransferEnding::kTimeUp, TransferStop::kCancel);
    }
    // Once the transfer is over, Esc has nothing left to stop; a key that
    // ends the call stops the transfer, or the quiet tail after it, and
    // ends the call at the wait after it.
    bool escape = TakeKeys();
    if (endingKeyKept_) return TransferStop::kCancel;
    return escape && !progress.over ? TransferStop::kCancel : TransferStop::kNone;
  }

  TransferEnding Ending() const { return ending_; }

 private:
  TransferStop End(TransferEnding ending, TransferStop stop) {
    // Nothing sets this back to kNone, so a noted ending outlasts later checks that find nothing.
    ending_ = ending;
    return stop;
  }

  // The sysop's keys while the transfer runs: Esc is the transfer's own;
  // every other key is kept for the wait after the transfer, where it acts
  // as if pressed there, in the order typed. True when Esc was typed.
  bool TakeKeys() {
    Keyboard& keyboard = keys_.keyboard;
    bool escape = false;
    while (keyboard.KeyWaiting()) {
      const LocalKey key = TakeLocalKey(keyboard);
      if (!key.extended && key.code == kEscape) {
        escape = true;
        continue;
      }
      endingKeyKept_ = endingKeyKept_ || sysop_.EndsCall(key);
      keys_.kept.push_back(key);
    }
    return escape;
  }

  const LocalKeys keys_;
  LocalConsole& local_;
  SysopConsole& sysop_;
  const CarrierWatch carrier_;
  const CallTime& callTime_;
  const TransferShown& show_;
  TransferEnding ending_ = TransferEnding::kNone;
  bool endingKeyKept_ = false;
};

}  // namespace

TransferResult SendFilesToCaller(Door& door, FileTransfer& transfer,
                                 const std::vector<std::string>& hostPaths,
                                 const TransferShown& show) {
  if (door.flags.localMode || !door.port) {
    return {TransferOutcome::kFailed, "", "no caller on the line"};
  }
  DoorTransferWatch watch(LocalKeysOf(door), door.platform.local, door.platform.sysop, CarrierWatchOf(door),
                          door.callTime, show);
  TransferResult result = transfer.Send(*door.port, hostPaths, watch);
  switch (watch.Ending()) {
    case TransferEnding::kNone: return result;
    case TransferEnding::kLostCarrier: EndCall(EndingOf(door), CallEnding::kLostCarrier);
    case TransferEnding::kTimeUp: TimeLimitStep(PrinterOf(door), door.timeWarningShown); break;
    case TransferEnding::kSignal: EndOnPendingSignal(EndingOf(door)); break;
  }
  EndCall(EndingOf(door), CallEnding::kHangUp);  // not reached: each ending above leaves the door
}

}  // namespace quillbrook
