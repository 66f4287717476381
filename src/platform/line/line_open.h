#pragma once
// Opening the caller's line: the end of the kind its descriptors are, the
// framing its name asks for, and the UTF-8 layer where the name asks for it.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/line/line_end.h"
#include "platform/line/line_name.h"
#include "platform/line/serial_line.h"
#include "platform/system/clock.h"

namespace quillbrook {

// The end for descriptors the door holds, by what they are: a tty with
// modem lines or without, a TCP connection, another socket, or plain
// descriptors. Empty when they are no usable line (not open, not readable
// and writable as each must be); they are left open then. fossil: the
// FOSSIL driver's line, whose RTS and flow control are the driver's.
std::unique_ptr<LineEnd> OpenLineEnd(const LineDescriptors& fds, bool fossil, Clock& clock);
// The same descriptors as the door's standard I/O, which the BBS owns.
std::unique_ptr<LineEnd> OpenStandardIoEnd(const LineDescriptors& fds, bool fossil, Clock& clock);

// The line that name names, with the settings it already has. A device is
// opened O_RDWR | O_NOCTTY | O_NONBLOCK and must be a tty; stdio is
// descriptors 0 and 1; fd:N and telnet:N are N itself. A telnet:N line
// starts with the door's offers and a short wait for their answers, unless
// the name says the BBS has negotiated. Empty when it cannot be opened;
// then `why`, when given, says why in the system's words.
std::unique_ptr<SerialLine> OpenLine(const LineName& name, size_t inputSize, size_t outputSize,
                                     bool fossil, Clock& clock, std::string* why = nullptr);

}  // namespace quillbrook
