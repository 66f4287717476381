#pragma once
// A serial line layer for the door's tests: it opens FakeSerialLine ports and
// records what set-up asks of the layer.
#include <memory>
#include <string>
#include <vector>

#include "platform/line/serial_line_layer.h"
#include "platform/line/uart_port_table.h"
#include "support/fake_serial_line.h"
#include "support/fake_uart_registers.h"

namespace quillbrook::testing {

class FakeSerialLineLayer : public SerialLineLayer {
 public:
  void UseNullDriver() override { Choose(PortDriver::kNull, "UseNullDriver"); }
  void UseFossilDriver() override { Choose(PortDriver::kFossil, "UseFossilDriver"); }
  void UseUartDriver() override { Choose(PortDriver::kUart, "UseUartDriver"); }
  void SetPortAddress(int portIndex, uint16_t base, uint8_t irq, uint8_t vector) override {
    calls.push_back(CallText("SetPortAddress(%u,%04X,%u,%02X)", portIndex, base, irq, vector));
    quillbrook::SetPortAddress(table, portIndex, base, irq, vector);
  }
  uint16_t PortBaseAddress(int portIndex) const override {
    return quillbrook::PortBaseAddress(table, portIndex);
  }
  std::unique_ptr<SerialLine> OpenPort(int portIndex, size_t inputSize, size_t outputSize) override {
    calls.push_back(CallText("OpenPort(%u,%u,%u)", portIndex, inputSize, outputSize));
    status = openStatus;
    if (status != port_status::kOk) return nullptr;
    std::unique_ptr<FakeSerialLine> line = nextLine ? std::move(nextLine) : std::make_unique<FakeSerialLine>();
    opened = line.get();
    return line;
  }
  // The closed line is kept, so that the test can look at it afterwards.
  void ClosePort(std::unique_ptr<SerialLine>& port) override {
    calls.push_back("ClosePort");
    status = port_status::kOk;
    if (port) closed.push_back(std::move(port));
  }
  uint16_t PortStatus() const override { return status; }
  UartRegisters& Registers() override { return uart; }
  void TellCallerOnStandardIo(std::string_view line) override { toCallerOnStandardIo.emplace_back(line); }

  PortDriver driver = PortDriver::kUart;
  UartPortTable table;
  FakeUartRegisters uart = FakeUartRegisters::Uart16550(false);
  uint16_t openStatus = port_status::kOk;  // what the next OpenPort answers
  uint16_t status = port_status::kOk;
  std::unique_ptr<FakeSerialLine> nextLine;  // handed out by the next OpenPort
  FakeSerialLine* opened = nullptr;          // the line opened last
  std::vector<std::unique_ptr<SerialLine>> closed;
  std::vector<std::string> calls;
  std::vector<std::string> toCallerOnStandardIo;

 private:
  void Choose(PortDriver chosen, const char* name) {
    driver = chosen;
    calls.push_back(name);
  }
};

}  // namespace quillbrook::testing
