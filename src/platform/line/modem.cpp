/*
 * Hangs up by a timed drop of DTR; since CreateModem refuses a null line, HangUp's null test is
 * there for LineClosed.
 */
#include "platform/line/modem.h"

#include "platform/system/event_timer.h"

namespace quillbrook {

void Modem::HangUp() {
  if (!line_) return;
  line_->SetDtr(false);
  if (!line_->HasModemLines()) return;
  DelayTicks(clock_, kHangUpTicks);
  line_->SetDtr(true);
}

std::unique_ptr<Modem> CreateModem(SerialLine* line, Clock& clock) {
  if (!line) return nullptr;
  return std::make_unique<Modem>(*line, clock);
}

void DisposeModem(std::unique_ptr<Modem>& modem) { modem.reset(); }

}  // namespace quillbrook
