#pragma once
// Which line a COM port is: the value of QUILLBROOK_COM<n>, read as a tty
// path, "stdio", "fd:N" or "telnet:N".
#include <optional>
#include <string>
#include <string_view>

namespace quillbrook {

enum class LineKind {
  kDevice,      // a tty device, opened by path
  kStdio,       // the door's standard input and output
  kDescriptor,  // an inherited descriptor: a socket or a tty, 8-bit clean
  kTelnet,      // an inherited descriptor carrying telnet
};

struct LineName {
  LineKind kind = LineKind::kDevice;
  std::string path;  // kDevice
  int fd = -1;       // kDescriptor, kTelnet
  bool utf8 = false; // ",utf8" after the line: the caller's terminal speaks UTF-8
  // ",negotiated" after telnet:N: the BBS has negotiated the telnet options
  // with the caller's client itself, so the door offers none of its own.
  bool negotiated = false;
};

// The variable that names the line of port index 0..7 (COM1..COM8).
std::string LineVariable(int portIndex);

// A ",utf8" after any of the forms sets utf8, a ",negotiated" after
// telnet:N (before or after ",utf8") sets negotiated. Empty for a value that
// names no line (empty, a bad descriptor number, a relative path, a
// ",negotiated" after another form).
std::optional<LineName> ParseLineName(std::string_view value);

// The line a UART port stands for when the variable is unset.
std::string DefaultUartDevice(int portIndex);

}  // namespace quillbrook
