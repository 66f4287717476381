/*
 * Turns a COM port index into an open line and keeps the reason when that fails. OpenPort clears
 * the last result, checks the index and serves the null driver itself; for the other drivers
 * OpenNamedLine picks a name from the environment or the default device, parses it and has it
 * opened. Both report through the shared status and failure text, so a caller reads these after an
 * empty handle and before the next open. The driver choice and the port table count at the moment
 * of opening.
 */
#include "platform/line/serial_line_layer_linux.h"

#include <unistd.h>

#include <new>
#include <string>

#include "platform/line/callers_line.h"
#include "platform/line/line_name.h"
#include "platform/line/line_open.h"
#include "platform/line/null_serial_line.h"
#include "platform/system/bounded_write_linux.h"

namespace quillbrook {

namespace {

constexpr const char* kNotALineName =
    "not a line name: expected a device path, stdio, fd:N, telnet:N or telnet:N,negotiated, optionally ,utf8";

// Where to write to a caller whose line is standard I/O, before the line is
// opened: standard output where it is the line, else the line's own
// descriptor (a socket on standard input); -1 for a line that is not
// standard I/O, or a tty that only standard input is.
int CallerDescriptorOnStandardIo(const LineName& name) {
  CallersLine line;
  line.AddName(name);
  if (line.Reaches(STDOUT_FILENO)) return STDOUT_FILENO;
  const bool descriptor = name.kind == LineKind::kDescriptor || name.kind == LineKind::kTelnet;
  return descriptor && line.Reaches(STDIN_FILENO) ? name.fd : -1;
}

}  // namespace

void LinuxSerialLineLayer::SetPortAddress(int portIndex, uint16_t base, uint8_t irq,
                                          uint8_t vector) {
  // The qualifier is needed: inside the class the bare name finds this member, which hides the
  // free function that works on the table.
  quillbrook::SetPortAddress(table_, portIndex, base, irq, vector);
}

uint16_t LinuxSerialLineLayer::PortBaseAddress(int portIndex) const {
  return quillbrook::PortBaseAddress(table_, portIndex);
}

std::unique_ptr<SerialLine> LinuxSerialLineLayer::OpenPort(int portIndex, size_t inputSize,
                                                           size_t outputSize) {
  status_ = port_status::kOk;
  failure_.clear();
  // This check comes before the index is used on the table, and it binds the null driver too.
  // Index 8 is reported as COM9.
  if (!PortIndexValid(portIndex)) {
    status_ = port_status::kNoSuchPort;
    failure_ = "COM" + std::to_string(portIndex + 1) + " is not one of COM1 to COM8";
    return nullptr;
  }
  // Running out of memory becomes a status and an empty handle, like the other failures, so it
  // does not leave here as an exception.
  try {
    if (driver_ == PortDriver::kNull) return std::make_unique<NullSerialLine>();
    return OpenNamedLine(portIndex, inputSize, outputSize);
  } catch (const std::bad_alloc&) {
    status_ = port_status::kNotEnoughMemory;
    failure_ = "not enough memory for the line's buffers";
    return nullptr;
  }
}

std::unique_ptr<SerialLine> LinuxSerialLineLayer::OpenNamedLine(int portIndex,
                                                                size_t inputSize,
                                                                size_t outputSize) {
  bool fossil = driver_ == PortDriver::kFossil;
  uint16_t cannotOpen = fossil ? port_status::kFossilNotLoaded : port_status::kNoUart;
  // The index is used unchecked here and relies on OpenPort having tested it. A FOSSIL line skips
  // the IRQ test.
  if (!fossil && !IrqUsable(table_.ports[portIndex].irq)) {
    status_ = port_status::kBadIrq;
    failure_ = "IRQ " + std::to_string(table_.ports[portIndex].irq) + " for COM" + std::to_string(portIndex + 1) +
               " is not one of 2 to 15";
    return nullptr;
  }
  const std::string variable = LineVariable(portIndex);
  std::string value = environment_.Get(variable);
  std::string named = variable + "=" + value;
  if (value.empty()) {
    // Only an unset variable under the UART driver gets past this to the default; index 0 then
    // reads "QUILLBROOK_COM1 unset, so /dev/ttyS0" in a failure.
    if (fossil || environment_.IsSet(variable)) {
      status_ = cannotOpen;
      failure_ = variable + (environment_.IsSet(variable) ? " is set but empty" : " is unset") +
                 (fossil ? ", and a FOSSIL line has no default" : "");
      return nullptr;
    }
    value = DefaultUartDevice(portIndex);
    named = variable + " unset, so " + value;
  }
  std::optional<LineName> name = ParseLineName(value);
  std::unique_ptr<SerialLine> line;
  // A fallback reason, which OpenLine can replace through the pointer.
  std::string why = name ? "cannot be opened" : kNotALineName;
  if (name) line = OpenLine(*name, inputSize, outputSize, fossil, clock_, &why);
  if (!line) {
    status_ = cannotOpen;
    failure_ = named + ": " + why;
  }
  return line;
}

void LinuxSerialLineLayer::TellCallerOnStandardIo(std::string_view line) {
  for (int port = 0; port < kPortCount; ++port) {
    std::optional<LineName> name = ParseLineName(environment_.Get(LineVariable(port)));
    const int fd = name ? CallerDescriptorOnStandardIo(*name) : -1;
    if (fd < 0) continue;
    // The caller never holds the door for this word.
    LineWriter(fd).Write(std::string(line) + "\r\n");
    // The first port that matches ends the search, so the caller gets the line once even if
    // several variables name standard I/O.
    return;
  }
}

void LinuxSerialLineLayer::ClosePort(std::unique_ptr<SerialLine>& port) {
  status_ = port_status::kOk;
  // Destroying the line does the closing work: its destructor sends queued output, hangs up if the
  // option asks for it, and gives the descriptors back.
  port.reset();
}

}  // namespace quillbrook
