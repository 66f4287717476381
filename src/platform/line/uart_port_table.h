#pragma once
// The base address, IRQ and interrupt vector of each of the eight COM ports
// the UART driver knows. On Linux the kernel's serial driver owns the
// hardware; the table is what the door was told, and the receive FIFO step
// reads its base addresses. There is no PS/2 variant here: ports 3 and 4
// keep 3E8h and 2E8h.
#include <array>
#include <cstdint>
#include <optional>

namespace quillbrook {

constexpr int kPortCount = 8;  // COM1 to COM8, port index 0 to 7

struct UartPortEntry {
  uint16_t base = 0;
  uint8_t irq = 0;
  uint8_t vector = 0;
};

struct UartPortTable {
  std::array<UartPortEntry, kPortCount> ports{{
      {0x3F8, 4, 0x0C},
      {0x2F8, 3, 0x0B},
      {0x3E8, 4, 0x0C},
      {0x2E8, 3, 0x0B},
      {0x4220, 3, 0x0B},
      {0x4228, 3, 0x0B},
      {0x5220, 3, 0x0B},
      {0x5228, 3, 0x0B},
  }};
};

// The interrupt vector that belongs to an IRQ line; none outside 2..15.
std::optional<uint8_t> IrqVector(uint8_t irq);
inline bool IrqUsable(uint8_t irq) { return IrqVector(irq).has_value(); }

inline bool PortIndexValid(int portIndex) { return portIndex >= 0 && portIndex < kPortCount; }

// Fills the entry of a port index; an index outside 0..7 is ignored. An
// IRQ outside 2..15 is kept as given, and the port then refuses to open
// (port_status::kBadIrq) rather than guess one.
void SetPortAddress(UartPortTable& table, int portIndex, uint16_t base, uint8_t irq,
                    uint8_t vector);
// 0 for an index outside 0..7.
uint16_t PortBaseAddress(const UartPortTable& table, int portIndex);

}  // namespace quillbrook
