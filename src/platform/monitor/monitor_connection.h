#pragma once
// A monitor's connection to one door: connected, the door's user checked,
// greetings exchanged.
#include <optional>
#include <string>

#include "platform/monitor/monitor_protocol.h"

namespace quillbrook {

struct MonitorConnection {
  int fd = -1;
  std::string error;  // when fd is -1: why, as one line
  uint8_t version = 0;  // what the door answered with
  std::string refusal;  // what a door that refused said
  // Readable when the waits should stop at once (the door's end signals); -1 none.
  int stopFd = -1;
  monitor_wire::MessageParser parser{monitor_wire::Direction::kDoorToMonitor};

  MonitorConnection() = default;
  MonitorConnection(const MonitorConnection&) = delete;
  MonitorConnection& operator=(const MonitorConnection&) = delete;
  ~MonitorConnection();
};

// Whether the peer of a connected node socket is a door this monitor may
// watch: one of its own user's, or root's.
bool DoorUserAllowed(int fd);

// Connects for the purpose and waits up to timeoutMs for the door's greeting.
void ConnectToNode(MonitorConnection& connection, const std::string& directory, int node,
                   uint8_t purpose, int timeoutMs);

// Waits up to timeoutMs for the next whole message. False on a timeout, a
// closed connection or a malformed message; error says which.
bool ReceiveMessage(MonitorConnection& connection, int timeoutMs);

// What a door says of itself first: its status, then its board and home.
// Nothing when it refused (refusal holds its words) or did not say it.
std::optional<monitor_wire::NodeStatus> ReceiveNodeStatus(MonitorConnection& connection, int timeoutMs);

}  // namespace quillbrook
