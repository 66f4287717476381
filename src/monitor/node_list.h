#pragma once
// The listing of the nodes that run now, each with its caller, what it does
// and its board.
#include <string>
#include <vector>

#include "platform/monitor/monitor_protocol.h"

namespace quillbrook {

// Asks every node socket in the directory for its status; nodes whose door
// is gone (a stale socket) or does not answer are left out.
std::vector<monitor_wire::NodeStatus> ListNodes(const std::string& directory);
std::string FormatNodeList(const std::vector<monitor_wire::NodeStatus>& nodes);

}  // namespace quillbrook
