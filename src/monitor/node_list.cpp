#include "monitor/node_list.h"

#include <cstdio>
#include <optional>

#include "platform/monitor/monitor_connection.h"
#include "platform/screen/cp437_text.h"
#include "platform/system/outside_text.h"

namespace quillbrook {

namespace wire = monitor_wire;

namespace {

// A door answers between its waits and its prints; one deep in its work
// (a long tally) may keep a monitor waiting a while, and one stopped or
// stuck would keep it for ever. Every node is asked at once, and the
// listing waits this long for all of them together.
constexpr int kListingTimeoutMs = 1000;

// The text cut or padded to `width` characters of UTF-8 (each character of
// a filtered text takes one column).
std::string Column(const std::string& text, size_t width) {
  std::string out;
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts && characters++ == width) return out;
    out += text[i];
  }
  return out + std::string(width - characters, ' ');
}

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
  MonitorConnection connections[10];
  for (int node = 0; node <= 9; ++node) {
    OpenToNode(connections[node], directory, node, wire::kPurposeList, kListingTimeoutMs);
  }
  for (int node = 0; node <= 9; ++node) {
    MonitorConnection& connection = connections[node];
    AwaitGreeting(connection, node);
    std::optional<wire::NodeStatus> status;
    if (connection.fd >= 0) status = ReceiveNodeStatus(connection, kListingTimeoutMs);
    if (status) {
      nodes.push_back(*status);
    } else if (!connection.refusal.empty() || connection.noAnswer) {
      // Someone accepts there: a door that is busy or says no, not a stale socket.
      wire::NodeStatus other;
      other.node = node;
      other.answered = false;
      other.refusal = connection.refusal;
      nodes.push_back(other);
    }
  }
  return nodes;
}

// What the doors say (a caller's and a board's name in CP437, the home as
// the host names it, a refusal in words) is shown safely: a name chosen at
// sign-up must not retitle or clear the sysop's terminal.
std::string FormatNodeList(const std::vector<wire::NodeStatus>& nodes) {
  if (nodes.empty()) return "No node is running.\n";
  std::string list = "Node  Caller                     Left  Doing               For      Board (home)\n";
  for (const wire::NodeStatus& node : nodes) {
    char line[160];
    std::snprintf(line, sizeof line, "%4d  ", node.node);
    list += line;
    if (!node.answered) {
      list += "(" + (node.refusal.empty() ? "busy, not answering" : SafeText(node.refusal)) + ")\n";
      continue;
    }
    std::snprintf(line, sizeof line, "  %4d  %-18s  %-7s  ", node.minutesLeft,
                  std::string(wire::ActivityText(node.activity)).c_str(),
                  DurationText(node.secondsInActivity).c_str());
    list += Column(SafeCp437Text(node.caller), 25) + line + SafeCp437Text(node.board) + " (" +
            SafeText(node.home) + ")\n";
  }
  return list;
}

}  // namespace quillbrook
