#pragma once
#include "platform/line/uart_registers.h"

namespace quillbrook {

// Linux gives a user program no port I/O (and the kernel's serial driver
// programs the FIFO itself), so nothing is reachable: reads float high and
// writes go nowhere.
class LinuxUartRegisters : public UartRegisters {
 public:
  bool Reachable(uint16_t) const override { return false; }
  uint8_t Read(uint16_t) override { return 0xFF; }
  void Write(uint16_t, uint8_t) override {}
};

}  // namespace quillbrook
