#pragma once
// The nodes as JSON, for /api/nodes and the wall: each with its number,
// board, home, caller, activity and since when.
#include <ctime>
#include <string>
#include <vector>

#include "platform/monitor/monitor_protocol.h"

namespace quillbrook {

struct NodeEntry {
  monitor_wire::NodeStatus status;  // answered false: the node's socket accepts, its door does not answer
  time_t since = 0;                 // when its activity began, by this machine's clock
};

// [{"node":1,"board":"...","home":"...","caller":"...","activity":"waiting
// for a key","since":"2026-12-25T23:39:54Z","minutes_left":42}, ...]; a
// node that does not answer is {"node":N,"answering":false,"why":"..."}.
std::string NodesJson(const std::vector<NodeEntry>& nodes);

// The entry of a status just received: since is now less the seconds it
// has been at its activity.
NodeEntry EntryOf(const monitor_wire::NodeStatus& status, time_t now);

}  // namespace quillbrook
