#pragma once
// How a node names itself to a sysop who watches it: "node N of BOARD
// (HOME): CALLER", so that two BBSes of one user on one machine cannot be
// told apart wrongly.
#include <cstddef>
#include <string>

#include "platform/monitor/monitor_protocol.h"

namespace quillbrook {

// Fitted to at most `columns` characters: a long home loses its start
// first ("...") so that the caller's name still shows, then the end is cut.
// Without a board name the " of BOARD" is left out.
std::string NodeTitle(const monitor_wire::NodeStatus& status, size_t columns = std::string::npos);

}  // namespace quillbrook
