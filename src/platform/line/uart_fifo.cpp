#include "platform/line/uart_fifo.h"

namespace quillbrook {

namespace {

// Bits 7 and 6 of the interrupt identification register both read 1 while
// a working FIFO is on.
bool FifoOn(uint8_t interruptId) { return (interruptId & 0xC0) == 0xC0; }

// A scratch register tells a 16450 or later from an 8250; the value found
// there is put back.
bool HasScratchRegister(UartRegisters& uart, uint16_t base) {
  uint16_t scratch = base + uart_register::kScratch;
  uint8_t found = uart.Read(scratch);
  uart.Write(scratch, 0xF0);
  if (uart.Read(scratch) != 0xF0) return false;
  uart.Write(scratch, found);
  return true;
}

}  // namespace

bool PrepareReceiveFifo(UartRegisters& uart, uint16_t base) {
  if (!uart.Reachable(base)) return false;
  uint16_t fifoControl = base + uart_register::kFifoControl;
  uint16_t interruptId = base + uart_register::kInterruptId;
  if (HasScratchRegister(uart, base)) {
    bool wasOn = FifoOn(uart.Read(interruptId));
    uart.Write(fifoControl, 0xC1);  // on, trigger 14
    if (!wasOn) {
      uart.Write(fifoControl, 0x01);
      uart.Write(fifoControl, 0x00);  // back off, so the next step sets 8
    }
  }
  if (!FifoOn(uart.Read(interruptId))) {
    uart.Write(fifoControl, 0x01);
    uart.Write(fifoControl, 0x81);  // on, trigger 8
  }
  return true;
}

}  // namespace quillbrook
