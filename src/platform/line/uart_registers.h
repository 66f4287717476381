#pragma once
// Direct access to a UART's registers, at its base address plus a register
// offset.
#include <cstdint>

namespace quillbrook {

namespace uart_register {
constexpr uint16_t kInterruptId = 2;  // read
constexpr uint16_t kFifoControl = 2;  // written
constexpr uint16_t kScratch = 7;
}  // namespace uart_register

class UartRegisters {
 public:
  virtual ~UartRegisters() = default;
  // False where a program cannot reach the registers at that base.
  virtual bool Reachable(uint16_t base) const = 0;
  virtual uint8_t Read(uint16_t address) = 0;
  virtual void Write(uint16_t address, uint8_t value) = 0;
};

// Registers no program can reach, as on Linux: it gives a user program no
// port I/O (and the kernel's serial driver programs the FIFO itself), so
// reads float high and writes go nowhere.
class NoUartRegisters : public UartRegisters {
 public:
  bool Reachable(uint16_t) const override { return false; }
  uint8_t Read(uint16_t) override { return 0xFF; }
  void Write(uint16_t, uint8_t) override {}
};

}  // namespace quillbrook
