#include "platform/line/modem.h"

#include "platform/system/event_timer.h"

namespace quillbrook {

void Modem::HangUp() {
  if (!port_) return;
  port_->SetDtr(false);
  DelayTicks(clock_, kHangUpTicks);
  port_->SetDtr(true);
}

std::unique_ptr<Modem> CreateModem(std::unique_ptr<SerialLine>& port, Clock& clock) {
  if (!port) return nullptr;
  return std::make_unique<Modem>(port, clock);
}

void DisposeModem(std::unique_ptr<Modem>& modem) { modem.reset(); }

}  // namespace quillbrook
