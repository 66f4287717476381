#pragma once
// An 8250, 16450 or 16550 at one base address, as far as its scratch
// register and FIFO go: the interrupt identification register shows the
// FIFO's state in bits 7 and 6, the FIFO control register switches it and
// sets the receive trigger. Every access is recorded.
#include <cstdint>
#include <vector>

#include "platform/line/uart_registers.h"

namespace quillbrook::testing {

class FakeUartRegisters : public UartRegisters {
 public:
  struct Access {
    bool write;
    uint16_t offset;
    uint8_t value;
    bool operator==(const Access&) const = default;
  };

  static FakeUartRegisters Uart8250() { return FakeUartRegisters(false, false, false); }
  static FakeUartRegisters Uart16450() { return FakeUartRegisters(true, false, false); }
  static FakeUartRegisters Uart16550(bool fifoOn) { return FakeUartRegisters(true, true, fifoOn); }

  FakeUartRegisters(bool scratch, bool fifo, bool fifoOn)
      : hasScratch(scratch), hasFifo(fifo), fifoEnabled(fifoOn), trigger(fifoOn ? 14 : 1) {}

  bool Reachable(uint16_t at) const override { return reachable && at == base; }
  uint8_t Read(uint16_t address) override {
    uint8_t value = ReadRegister(static_cast<uint16_t>(address - base));
    accesses.push_back({false, static_cast<uint16_t>(address - base), value});
    return value;
  }
  void Write(uint16_t address, uint8_t value) override {
    uint16_t offset = static_cast<uint16_t>(address - base);
    accesses.push_back({true, offset, value});
    if (offset == uart_register::kScratch && hasScratch) scratch = value;
    if (offset == uart_register::kFifoControl) WriteFifoControl(value);
  }

  // The values written to the FIFO control register, in order.
  std::vector<uint8_t> FifoControlWrites() const {
    std::vector<uint8_t> values;
    for (const Access& access : accesses) {
      if (access.write && access.offset == uart_register::kFifoControl) values.push_back(access.value);
    }
    return values;
  }

  uint16_t base = 0x3F8;
  bool reachable = true;
  bool hasScratch;
  bool hasFifo;
  bool fifoEnabled;
  int trigger;  // receive trigger level in bytes while the FIFO is on
  uint8_t scratch = 0x5A;
  std::vector<Access> accesses;

 private:
  uint8_t ReadRegister(uint16_t offset) const {
    if (offset == uart_register::kScratch) return hasScratch ? scratch : 0xFF;
    if (offset == uart_register::kInterruptId) return fifoEnabled ? 0xC1 : 0x01;
    return 0xFF;
  }
  void WriteFifoControl(uint8_t value) {
    if (!hasFifo) return;
    fifoEnabled = (value & 0x01) != 0;
    static constexpr int kTriggers[4] = {1, 4, 8, 14};
    if (fifoEnabled) trigger = kTriggers[value >> 6];
  }
};

}  // namespace quillbrook::testing
