#include "call/serial_setup.h"

#include <optional>

#include "door/door.h"
#include "door/ending.h"
#include "platform/line/uart_fifo.h"
#include "platform/line/uart_port_table.h"

namespace quillbrook {

namespace {

constexpr size_t kInputBufferSize = 5000;
constexpr size_t kOutputBufferSize = 5000;
constexpr uint16_t kFlowStopLevel = 4000;
constexpr uint16_t kFlowStartLevel = 500;
constexpr uint8_t kPortDriverFossil = 3;

}  // namespace

void SetUpSerialPort(Door& door) {
  SerialLineLayer& lines = door.platform.lines;
  door.port.reset();
  bool fossil = door.caller.line.driverType == kPortDriverFossil;
  if (fossil) {
    lines.UseFossilDriver();
  } else {
    lines.UseUartDriver();
  }
  // ComPort 0 gives index -1, which the layer refuses like any port
  // outside COM1 to COM8.
  int portIndex = door.caller.line.comPort - 1;
  if (!fossil) {
    uint8_t irq = door.board.uartIrq;
    uint16_t base = door.board.uartBase;
    if (irq != 0 && base != 0) {
      // An IRQ without a vector is refused by the layer at the open.
      lines.SetPortAddress(portIndex, base, irq, IrqVector(irq).value_or(0));
    }
    if (PortIndexValid(portIndex)) PrepareReceiveFifo(lines.Registers(), lines.PortBaseAddress(portIndex));
  }
  door.port = lines.OpenPort(portIndex, kInputBufferSize, kOutputBufferSize);
  uint16_t status = lines.PortStatus();
  if (status != 0 || !door.port) {
    door.port.reset();
    FatalExit(door, static_cast<uint8_t>(status & 0xFF), "Failed to open port...");
  }
  SerialLine& port = *door.port;
  if (door.flags.carrierWatch && !port.CarrierPresent()) FatalExit(door, 99, "No carrier...");
  if (fossil) port.SetPortOptions(port_option::kFossilAlmostEmptyIsEmpty | port_option::kFossilOption2000);
  port.SetDtr(true);
  port.SetRts(true);
  port.EnableHardwareFlow(kFlowStopLevel, kFlowStartLevel,
                          flow_option::kRtsReceiveFlow | flow_option::kCtsHoldsSending);
  door.modem = CreateModem(door.port.get(), door.platform.clock);
  if (port.PortOptionsSet(port_option::kDropLinesOnClose)) {
    port.ClearPortOptions(port_option::kDropLinesOnClose);
  }
}

}  // namespace quillbrook
