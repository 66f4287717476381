#pragma once
// The modem object on the caller's line: it hangs the caller up.
#include <cstdint>
#include <memory>

#include "platform/line/serial_line.h"
#include "platform/system/clock.h"

namespace quillbrook {

constexpr uint32_t kHangUpTicks = 8;  // about 0.44 seconds of DTR off

class Modem {
 public:
  Modem(SerialLine& line, Clock& clock) : line_(&line), clock_(clock) {}

  // DTR off for 8 ticks, then on again. Where a line has no modem lines,
  // dropping DTR hangs up at once (a socket is shut down, standard input
  // and output let go; a pty has nothing to drop) and nothing is waited for.
  void HangUp();
  // The line is about to be closed: from now on a hang-up does nothing.
  void LineClosed() { line_ = nullptr; }

 private:
  SerialLine* line_;
  Clock& clock_;
};

// Empty when there is no line.
std::unique_ptr<Modem> CreateModem(SerialLine* line, Clock& clock);
// Frees the modem object; nothing happens when the handle is empty.
void DisposeModem(std::unique_ptr<Modem>& modem);

}  // namespace quillbrook
