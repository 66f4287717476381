#include "platform/line/uart_port_table.h"

namespace quillbrook {

std::optional<uint8_t> IrqVector(uint8_t irq) {
  if (irq < 2 || irq > 15) return std::nullopt;
  // IRQ 2..7 sit on the first interrupt controller at vector 08h + IRQ,
  // IRQ 8..15 on the second at 70h + (IRQ - 8).
  return static_cast<uint8_t>(irq < 8 ? 0x08 + irq : 0x70 + irq - 8);
}

void SetPortAddress(UartPortTable& table, int portIndex, uint16_t base, uint8_t irq,
                    uint8_t vector) {
  if (!PortIndexValid(portIndex)) return;
  table.ports[portIndex] = {base, irq, vector};
}

uint16_t PortBaseAddress(const UartPortTable& table, int portIndex) {
  return PortIndexValid(portIndex) ? table.ports[portIndex].base : 0;
}

}  // namespace quillbrook
