/*
 * Builds the table of running nodes in two steps. ListNodes tries the ten node numbers in turn
 * over short-lived connections and records either a full status or the reason there is none;
 * FormatNodeList turns these records into text without any further contact. The answered flag
 * links the two: when it is false, only the node number and the refusal are meaningful.
 */
#include "monitor/node_list.h"

#include <cstdio>
#include <optional>

#include "platform/monitor/monitor_connection.h"

namespace quillbrook {

namespace wire = monitor_wire;

namespace {

// A door answers between its waits and its prints; one deep in its work
// (a long tally) may keep a monitor waiting a while.
constexpr int kListingTimeoutMs = 1000;

// Hours appear only from 3600 seconds on: 65 gives "1:05", 3725 gives "1:02:05". Even the largest
// 32-bit value fits the buffer.
std::string DurationText(uint32_t seconds) {
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
  }
  return text;
}

}  // namespace

std::vector<wire::NodeStatus> ListNodes(const std::string& directory) {
  std::vector<wire::NodeStatus> nodes;
  // Nodes are asked one after another, so every silent one delays the whole listing; hence a much
  // shorter timeout than for attaching.
  for (int node = 0; node <= 9; ++node) {
    MonitorConnection connection;
    ConnectToNode(connection, directory, node, wire::kPurposeList, kListingTimeoutMs);
    std::optional<wire::NodeStatus> status;
    if (connection.fd >= 0) status = ReceiveNodeStatus(connection, kListingTimeoutMs);
    if (status) {
      nodes.push_back(*status);
    } else if (!connection.refusal.empty() || connection.error.find("no answer") != std::string::npos) {
      // Someone accepts there: a door that is busy or says no, not a stale socket.
      wire::NodeStatus other;
      other.node = node;
      other.answered = false;
      // Stays empty when the node merely timed out, which FormatNodeList reports as busy.
      other.refusal = connection.refusal;
      nodes.push_back(other);
    }
  }
  return nodes;
}

std::string FormatNodeList(const std::vector<wire::NodeStatus>& nodes) {
  // The same sentence main prints when the directory does not exist, so both cases look alike to
  // the sysop.
  if (nodes.empty()) return "No node is running.\n";
  std::string list = "Node  Caller                     Left  Doing               For      Board (home)\n";
  for (const wire::NodeStatus& node : nodes) {
    char line[160];
    if (!node.answered) {
      const std::string why = node.refusal.empty() ? "busy, not answering" : node.refusal;
      std::snprintf(line, sizeof line, "%4d  (%s)\n", node.node, why.c_str());
      list += line;
      continue;
    }
    // The caller's name is padded or cut to exactly 25 characters to keep the columns aligned.
    std::snprintf(line, sizeof line, "%4d  %-25.25s  %4d  %-18s  %-7s  ", node.node,
                  node.caller.c_str(), node.minutesLeft,
                  std::string(wire::ActivityText(node.activity)).c_str(),
                  DurationText(node.secondsInActivity).c_str());
    // Board and home are appended outside the fixed buffer, so their length is not limited by it.
    list += line + node.board + " (" + node.home + ")\n";
  }
  return list;
}

}  // namespace quillbrook
