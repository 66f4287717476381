/*
 * Builds a caller's line from the inside out. Descriptors are checked and their flags recorded,
 * the kind of end is chosen by probing them, and that end is joined to a framing and buffers in a
 * LinuxSerialLine, which a UTF-8 layer may wrap. Failure at any step before the line is built
 * gives an empty pointer, with the reason passed back through an optional string.
 */
#include "platform/line/line_open.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "platform/line/modem_end_linux.h"
#include "platform/line/serial_line_linux.h"
#include "platform/line/serial_tty.h"
#include "platform/line/socket_end_linux.h"
#include "platform/line/stdio_end_linux.h"
#include "platform/line/tcp_end_linux.h"
#include "platform/line/telnet_line_framing.h"
#include "platform/line/tty_end_linux.h"
#include "platform/line/utf8_serial_line.h"
#include "platform/system/signals.h"

namespace quillbrook {

namespace {

// A telnet client answers the door's offers within a round trip; a caller
// far away still answers within this, and the answers of one that takes
// longer are taken whenever they come.
constexpr uint32_t kTelnetAnswersWaitMs = 500;

// The access mode is a field, not separate bits, and O_RDONLY is 0, so it has to be masked and
// compared; O_RDWR passes both tests.
bool Readable(int flags) { return (flags & O_ACCMODE) != O_WRONLY; }
bool Writable(int flags) { return (flags & O_ACCMODE) != O_RDONLY; }

bool IsSocket(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

void Say(std::string* why, std::string text) {
  if (why) *why = std::move(text);
}

// Besides vetting the descriptors, this captures the flags that the end later restores, so it must
// run before anything makes them non-blocking.
std::optional<FoundDescriptors> Usable(const LineDescriptors& fds, std::string* why) {
  FoundDescriptors found{fds, fcntl(fds.inFd, F_GETFL), fcntl(fds.outFd, F_GETFL)};
  if (found.inFlags < 0 || found.outFlags < 0) {
    Say(why, std::strerror(errno));
    return std::nullopt;
  }
  // Each side needs only its own direction: a read-only input with a write-only output passes, but
  // a single descriptor must allow both, so fd:5 on the read end of a pipe is refused.
  if (!Readable(found.inFlags) || !Writable(found.outFlags)) {
    Say(why, fds.inFd == fds.outFd ? "not open for reading and writing"
                                   : "standard input is not open for reading, or standard output not for writing");
    return std::nullopt;
  }
  return found;
}

// Whether a line's descriptors are the door's standard input and output.
enum class LineOn : uint8_t { kItsOwnDescriptors, kStandardIo };

// LinuxStdioEnd wraps whichever kind was chosen and takes the same constructor arguments, so the
// standard I/O behaviour combines with each kind without a branch in EndFor.
template <typename End, typename... Args>
std::unique_ptr<LineEnd> Make(LineOn on, Args&&... args) {
  if (on == LineOn::kStandardIo) return std::make_unique<LinuxStdioEnd<End>>(std::forward<Args>(args)...);
  return std::make_unique<End>(std::forward<Args>(args)...);
}

// The kind is asked of the input for a tty and of the output for a socket.
std::unique_ptr<LineEnd> EndFor(const LineDescriptors& fds, LineOn on, bool fossil,
                                Clock& clock, std::string* why = nullptr) {
  std::optional<FoundDescriptors> found = Usable(fds, why);
  if (!found) return nullptr;
  // Writing to a pipe or socket whose reader has gone raises SIGPIPE, which by default kills the
  // process, so this comes before an end exists that could write.
  IgnoreSigpipeUnlessHandled();
  termios settings{};
  // The order decides the kind: a tty is split by modem lines, then a socket by whether it can be
  // corked, and what is left is treated as plain descriptors. The settings read here go into the
  // tty ends as the ones found.
  if (ReadTtySettings(fds.inFd, settings)) {
    if (HasModemLines(fds.inFd)) {
      return Make<LinuxModemEnd>(on, *found, settings, fossil, clock);
    }
    return Make<LinuxTtyEnd>(on, *found, settings, fossil);
  }
  if (IsSocket(fds.outFd)) {
    if (Corkable(fds.outFd)) return Make<LinuxTcpEnd>(on, *found);
    return Make<LinuxSocketEnd>(on, *found);
  }
  return Make<LinuxDescriptorEnd>(on, *found);
}

// O_NOCTTY keeps the device from becoming the controlling terminal, and O_NONBLOCK keeps open()
// from waiting for a carrier on a serial port.
std::unique_ptr<LineEnd> OpenDeviceEnd(const std::string& path, bool fossil, Clock& clock, std::string* why) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    Say(why, std::strerror(errno));
    return nullptr;
  }
  std::unique_ptr<LineEnd> end;
  if (isatty(fd)) {
    end = EndFor({fd, fd}, LineOn::kItsOwnDescriptors, fossil, clock, why);
  } else {
    Say(why, "not a terminal");
  }
  // The descriptor was opened here, so it is closed here when no end took it over; inherited
  // descriptors that fail are left open by the other branches.
  if (!end) close(fd);
  return end;
}

std::unique_ptr<LineEnd> OpenNamedEnd(const LineName& name, bool fossil, Clock& clock, std::string* why) {
  switch (name.kind) {
    case LineKind::kDevice:
      return OpenDeviceEnd(name.path, fossil, clock, why);
    case LineKind::kStdio:
      return EndFor({STDIN_FILENO, STDOUT_FILENO}, LineOn::kStandardIo, fossil, clock, why);
    case LineKind::kDescriptor:
    case LineKind::kTelnet:
      return EndFor({name.fd, name.fd}, LineOn::kItsOwnDescriptors, fossil, clock, why);
  }
  return nullptr;
}

// A negotiated telnet line still gets telnet framing, since the caller's bytes stay telnet
// encoded; only the opening offers are skipped.
std::unique_ptr<LineFraming> FramingFor(const LineName& name) {
  if (name.kind == LineKind::kTelnet) return std::make_unique<TelnetLineFraming>();
  return std::make_unique<LineFraming>();
}

}  // namespace

std::unique_ptr<LineEnd> OpenLineEnd(const LineDescriptors& fds, bool fossil, Clock& clock) {
  return EndFor(fds, LineOn::kItsOwnDescriptors, fossil, clock);
}

std::unique_ptr<LineEnd> OpenStandardIoEnd(const LineDescriptors& fds, bool fossil,
                                           Clock& clock) {
  return EndFor(fds, LineOn::kStandardIo, fossil, clock);
}

std::unique_ptr<SerialLine> OpenLine(const LineName& name, size_t inputSize, size_t outputSize,
                                     bool fossil, Clock& clock, std::string* why) {
  std::unique_ptr<LineEnd> end = OpenNamedEnd(name, fossil, clock, why);
  if (!end) return nullptr;
  // Kept as the concrete type until Negotiate has been called, and only then handed on as a
  // SerialLine.
  auto opened = std::make_unique<LinuxSerialLine>(std::move(end), FramingFor(name), inputSize, outputSize, clock);
  if (name.kind == LineKind::kTelnet && !name.negotiated) opened->Negotiate(kTelnetAnswersWaitMs);
  std::unique_ptr<SerialLine> line = std::move(opened);
  // The wrapper takes ownership of the line beneath it, so the result is still one object to
  // destroy.
  if (name.utf8) line = std::make_unique<Utf8SerialLine>(std::move(line));
  return line;
}

}  // namespace quillbrook
