#pragma once
// Opening the descriptors of a named line.
#include <optional>

#include "platform/line/line_name.h"
#include "platform/line/serial_line_linux.h"

namespace quillbrook {

// A device is opened O_RDWR | O_NOCTTY | O_NONBLOCK and must be a tty;
// stdio is descriptors 0 and 1; fd:N and telnet:N are N itself. Empty when
// the device cannot be opened.
std::optional<LineDescriptors> OpenLineDescriptors(const LineName& name);

}  // namespace quillbrook
