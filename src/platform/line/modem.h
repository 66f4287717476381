#pragma once
// The modem object bound to the door's port: it hangs the caller up.
#include <cstdint>
#include <memory>

#include "platform/line/serial_line.h"
#include "platform/system/clock.h"

namespace quillbrook {

constexpr uint32_t kHangUpTicks = 8;  // about 0.44 seconds of DTR off

class Modem {
 public:
  // port is the door's PortHandle; it may be emptied later, and a hang-up
  // then does nothing.
  Modem(std::unique_ptr<SerialLine>& port, Clock& clock) : port_(port), clock_(clock) {}

  // DTR off for 8 ticks, then on again. Where a line has no DTR, dropping
  // it hangs up: a socket is shut down, standard input and output let go.
  void HangUp();

 private:
  std::unique_ptr<SerialLine>& port_;
  Clock& clock_;
};

// Empty when there is no port.
std::unique_ptr<Modem> CreateModem(std::unique_ptr<SerialLine>& port, Clock& clock);
// Frees the modem object; nothing happens when the handle is empty.
void DisposeModem(std::unique_ptr<Modem>& modem);

}  // namespace quillbrook
