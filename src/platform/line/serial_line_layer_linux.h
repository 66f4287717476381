#pragma once
// The serial line layer on Linux. The environment variable
// QUILLBROOK_COM<n> names the line of COM<n>; unset, the UART driver takes
// /dev/ttyS<n-1> and the FOSSIL driver has no line. Set but empty, it names
// no line for either driver.
#include "platform/line/serial_line_layer.h"
#include "platform/line/uart_port_table.h"
#include "platform/line/uart_registers.h"
#include "platform/system/clock.h"
#include "platform/system/environment.h"

namespace quillbrook {

class LinuxSerialLineLayer : public SerialLineLayer {
 public:
  LinuxSerialLineLayer(Environment& environment, Clock& clock)
      : environment_(environment), clock_(clock) {}

  void UseNullDriver() override { driver_ = PortDriver::kNull; }
  void UseFossilDriver() override { driver_ = PortDriver::kFossil; }
  void UseUartDriver() override { driver_ = PortDriver::kUart; }
  PortDriver Driver() const { return driver_; }

  void SetPortAddress(int portIndex, uint16_t base, uint8_t irq, uint8_t vector) override;
  uint16_t PortBaseAddress(int portIndex) const override;

  std::unique_ptr<SerialLine> OpenPort(int portIndex, size_t inputSize,
                                       size_t outputSize) override;
  void ClosePort(std::unique_ptr<SerialLine>& port) override;
  uint16_t PortStatus() const override { return status_; }
  std::string OpenFailure() const override { return failure_; }
  UartRegisters& Registers() override { return registers_; }
  void TellCallerOnStandardIo(std::string_view line) override;

 private:
  std::unique_ptr<SerialLine> OpenNamedLine(int portIndex, size_t inputSize, size_t outputSize);

  Environment& environment_;
  Clock& clock_;
  PortDriver driver_ = PortDriver::kUart;
  UartPortTable table_;
  NoUartRegisters registers_;
  uint16_t status_ = port_status::kOk;
  std::string failure_;
};

}  // namespace quillbrook
