#pragma once
// The serial line layer: the driver in use, the UART port table, and the
// opening and closing of ports. A port it opens is the door's port (door.port).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/line/serial_line.h"
#include "platform/line/uart_registers.h"

namespace quillbrook {

enum class PortDriver { kNull, kUart, kFossil };

class SerialLineLayer {
 public:
  virtual ~SerialLineLayer() = default;

  // From now on OpenPort uses this driver; the UART driver is current at
  // start.
  virtual void UseNullDriver() = 0;
  virtual void UseFossilDriver() = 0;
  virtual void UseUartDriver() = 0;

  // The UART driver uses these for that port index (0..7) when it opens it.
  virtual void SetPortAddress(int portIndex, uint16_t base, uint8_t irq, uint8_t vector) = 0;
  virtual uint16_t PortBaseAddress(int portIndex) const = 0;

  // The line of the port, with the settings it already has, or empty; the
  // status word says why.
  virtual std::unique_ptr<SerialLine> OpenPort(int portIndex, size_t inputSize,
                                               size_t outputSize) = 0;
  // Closes the port (option 0020h decides whether DTR and RTS drop) and
  // empties the handle.
  virtual void ClosePort(std::unique_ptr<SerialLine>& port) = 0;
  virtual uint16_t PortStatus() const = 0;
  // Why the last OpenPort failed, for the sysop: the variable that names the
  // line, its value and the system's reason. Empty when it did not fail or
  // the layer has no words for it.
  virtual std::string OpenFailure() const { return {}; }

  // The UART registers, for the receive FIFO step before a port is opened.
  virtual UartRegisters& Registers() = 0;

  // For a call that ends before its line is known (no drop file): one plain
  // line to a caller whose line is the door's standard I/O, where a BBS
  // hands the caller over that way, so that the caller is not left with a
  // connection closed without a word. It never waits; nothing happens
  // where no COM variable names standard I/O.
  virtual void TellCallerOnStandardIo(std::string_view line) = 0;
};

}  // namespace quillbrook
