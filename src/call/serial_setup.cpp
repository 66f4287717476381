/*
 * Opens the caller's serial line, raises its control lines, turns on hardware flow control and
 * creates the modem on top of the open port. SetUpSerialPort is one run from top to bottom: the
 * driver is chosen first, then the port's address is settled, the port opened and the carrier
 * checked. A failed open and a missing carrier both tell the sysop, record the reason in
 * door.outcome and leave through FatalExit.
 */
#include "call/serial_setup.h"

#include <optional>

#include "door/door.h"
#include "door/ending.h"
#include "door/local_screen.h"
#include "platform/line/line_name.h"
#include "platform/line/uart_fifo.h"
#include "platform/line/uart_port_table.h"

namespace quillbrook {

namespace {

constexpr size_t kInputBufferSize = 5000;
constexpr size_t kOutputBufferSize = 5000;
// The stop level leaves 1000 of the input buffer's 5000 bytes for what still arrives after RTS
// drops; the caller may send again once the buffer has drained to 500.
constexpr uint16_t kFlowStopLevel = 4000;
constexpr uint16_t kFlowStartLevel = 500;
constexpr uint8_t kPortDriverFossil = 3;

bool DrivenByFossil(const Caller& caller) { return caller.line.driverType == kPortDriverFossil; }

std::string PortName(const Caller& caller) {
  return "ComPort " + std::to_string(caller.line.comPort) +
         (DrivenByFossil(caller) ? " (FOSSIL driver)" : " (UART driver)");
}

std::string LineValue(const Caller& caller, Environment& environment) {
  const std::string variable = LineVariable(caller.line.comPort - 1);
  return variable + "=" + environment.Get(variable);
}

}  // namespace

void SetUpSerialPort(Door& door) {
  SerialLineLayer& lines = door.platform.lines;
  door.port.reset();
  bool fossil = DrivenByFossil(door.caller);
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
    // Comes after SetPortAddress, so that the base address looked up is the one just set; ComPort
    // 0, index -1, is kept from the lookup.
    if (PortIndexValid(portIndex)) PrepareReceiveFifo(lines.Registers(), lines.PortBaseAddress(portIndex));
  }
  door.port = lines.OpenPort(portIndex, kInputBufferSize, kOutputBufferSize);
  uint16_t status = lines.PortStatus();
  if (status != 0 || !door.port) {
    door.port.reset();
    const uint8_t exitCode = static_cast<uint8_t>(status & 0xFF);
    std::string why = lines.OpenFailure();
    TellSysop(door.platform.errors, "cannot open the caller's line, " + PortName(door.caller) + ": " +
                        (why.empty() ? "status " + std::to_string(status) : why) + "; exit code " +
                        std::to_string(exitCode));
    DecideReason(door.outcome, "the caller's line cannot be opened");
    // The code below dereferences door.port, so it relies on FatalExit not returning.
    FatalExit(door.platform.local, exitCode, "Failed to open port...");
  }
  SerialLine& port = *door.port;
  // The carrier is read from the open port, and DoorInit must have settled carrierWatch by now.
  if (door.flags.carrierWatch && !port.CarrierPresent()) {
    TellSysop(door.platform.errors, "no carrier on the caller's line at start, " + PortName(door.caller) + ", " +
                                        LineValue(door.caller, door.platform.environment) +
                        ": the caller is gone (-C starts without this check); exit code 99");
    DecideReason(door.outcome, "no carrier at start");
    FatalExit(door.platform.local, 99, "No carrier...");
  }
  if (fossil) port.SetPortOptions(port_option::kFossilAlmostEmptyIsEmpty | port_option::kFossilOption2000);
  port.SetDtr(true);
  port.SetRts(true);
  port.EnableHardwareFlow(kFlowStopLevel, kFlowStartLevel,
                          flow_option::kRtsReceiveFlow | flow_option::kCtsHoldsSending);
  // The modem gets a plain pointer; door.port keeps the ownership.
  door.modem = CreateModem(door.port.get(), door.platform.clock);
  if (port.PortOptionsSet(port_option::kDropLinesOnClose)) {
    port.ClearPortOptions(port_option::kDropLinesOnClose);
  }
}

}  // namespace quillbrook
