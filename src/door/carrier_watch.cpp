/*
 * Checks for pending end signals and a lost carrier, and passes the matching ending to EndCall.
 * Prints use PrintCarrierStep, which falls back on the full CarrierWatchStep when the last carrier
 * question is no longer fresh.
 */
#include "door/carrier_watch.h"

namespace quillbrook {

void EndOnPendingSignal(const EndingPlace& place) { EndAs(place, PendingSignalEnd()); }

void EndAs(const EndingPlace& place, SignalEnd end) {
  switch (end) {
    case SignalEnd::kNone: return;
    case SignalEnd::kLostCarrier: EndCall(place, CallEnding::kLostCarrier);
    case SignalEnd::kTerminate: EndCall(place, CallEnding::kHangUp);
  }
}

void CarrierWatchStep(const CarrierWatch& watch) {
  EndOnPendingSignal(watch.ending);
  // Signals were handled above, so they count in a local call too, where there is no port to ask.
  if (!watch.flags.carrierWatch || !watch.port) return;
  watch.question.askedAtMs = watch.clock.CoarseMilliseconds();
  watch.question.printedSince = 0;
  if (!watch.port->CarrierPresent()) EndCall(watch.ending, CallEnding::kLostCarrier);
}

void PrintCarrierStep(const CarrierWatch& watch) {
  // The carrier question is skipped only while the coarse clock still shows the same value and
  // fewer than 16384 bytes were sent since; signals are still checked.
  if (watch.flags.carrierWatch && watch.port && watch.question.printedSince < kPrintedPerCarrierQuestion &&
      watch.clock.CoarseMilliseconds() == watch.question.askedAtMs) {
    EndOnPendingSignal(watch.ending);
    return;
  }
  CarrierWatchStep(watch);
}

}  // namespace quillbrook
