#pragma once
// The sysop's side of the node monitor: the listing of running nodes, and
// one node's local screen drawn on this terminal with its keys sent back.
#include <optional>
#include <string>
#include <vector>

#include "platform/monitor/monitor_protocol.h"
#include "platform/screen/text_screen.h"

namespace quillbrook {

// Makes the screen show the image, through the screen's own operations.
void LoadScreenImage(TextScreen& screen, const monitor_wire::ScreenImage& image);

// Asks every node socket in the directory for its status; nodes whose door
// is gone (a stale socket) or does not answer are left out.
std::vector<monitor_wire::NodeStatus> ListNodes(const std::string& directory);
std::string FormatNodeList(const std::vector<monitor_wire::NodeStatus>& nodes);

struct AttachResult {
  int exitCode = 0;     // the monitor program's
  std::string message;  // its last line, shown after the terminal is put back
};

// Attaches to the node and runs until Ctrl-] detaches or the door ends:
// the screen is drawn on outFd, keys come from inFd when it is a terminal.
AttachResult AttachToNode(const std::string& directory, int node, int inFd, int outFd);

constexpr uint8_t kDetachKey = 0x1D;  // Ctrl-]

}  // namespace quillbrook
