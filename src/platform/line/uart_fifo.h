#pragma once
// Preparing a UART's receive FIFO before the port is opened: a FIFO that was
// off is switched on with a receive trigger of 8 bytes, one that was on stays
// on with 14; a UART without a FIFO ignores what is written.
#include <cstdint>

#include "platform/line/uart_registers.h"

namespace quillbrook {

// False, with nothing read or written, when the registers are out of reach.
bool PrepareReceiveFifo(UartRegisters& uart, uint16_t base);

}  // namespace quillbrook
