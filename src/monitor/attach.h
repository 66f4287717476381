#pragma once
// Attaching to one node: its local screen drawn on this terminal, the keys
// typed here sent back, until the sysop detaches or the door ends.
#include <cstdint>
#include <string>

namespace quillbrook {

struct AttachResult {
  int exitCode = 0;     // the monitor program's
  std::string message;  // its last line, shown after the terminal is put back
};

// Attaches to the node and runs until Ctrl-] detaches or the door ends:
// the screen is drawn on outFd, keys come from inFd when it is a terminal.
AttachResult AttachToNode(const std::string& directory, int node, int inFd, int outFd);

constexpr uint8_t kDetachKey = 0x1D;  // Ctrl-]

}  // namespace quillbrook
