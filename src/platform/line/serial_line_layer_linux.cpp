#include "platform/line/serial_line_layer_linux.h"

#include <new>

#include "platform/line/line_name.h"
#include "platform/line/line_open.h"
#include "platform/line/null_serial_line.h"

namespace quillbrook {

void LinuxSerialLineLayer::SetPortAddress(int portIndex, uint16_t base, uint8_t irq,
                                          uint8_t vector) {
  quillbrook::SetPortAddress(table_, portIndex, base, irq, vector);
}

uint16_t LinuxSerialLineLayer::PortBaseAddress(int portIndex) const {
  return quillbrook::PortBaseAddress(table_, portIndex);
}

std::unique_ptr<SerialLine> LinuxSerialLineLayer::OpenPort(int portIndex, size_t inputSize,
                                                           size_t outputSize) {
  status_ = port_status::kOk;
  if (!PortIndexValid(portIndex)) {
    status_ = port_status::kNoSuchPort;
    return nullptr;
  }
  try {
    if (driver_ == PortDriver::kNull) return std::make_unique<NullSerialLine>();
    return OpenNamedLine(portIndex, inputSize, outputSize);
  } catch (const std::bad_alloc&) {
    status_ = port_status::kNotEnoughMemory;
    return nullptr;
  }
}

std::unique_ptr<SerialLine> LinuxSerialLineLayer::OpenNamedLine(int portIndex,
                                                                size_t inputSize,
                                                                size_t outputSize) {
  bool fossil = driver_ == PortDriver::kFossil;
  uint16_t cannotOpen = fossil ? port_status::kFossilNotLoaded : port_status::kNoUart;
  if (!fossil && !IrqUsable(table_.ports[portIndex].irq)) {
    status_ = port_status::kBadIrq;
    return nullptr;
  }
  std::string value = environment_.Get(LineVariable(portIndex));
  if (value.empty() && !fossil) value = DefaultUartDevice(portIndex);
  std::optional<LineName> name = ParseLineName(value);
  std::unique_ptr<SerialLine> line;
  if (name) line = OpenLine(*name, inputSize, outputSize, fossil, clock_);
  if (!line) status_ = cannotOpen;
  return line;
}

void LinuxSerialLineLayer::ClosePort(std::unique_ptr<SerialLine>& port) {
  status_ = port_status::kOk;
  port.reset();
}

}  // namespace quillbrook
