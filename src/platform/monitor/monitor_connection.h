#pragma once
// A monitor's connection to one door: connected, the door's user checked,
// greetings exchanged. The exchange with a door (connect, greeting, status,
// identity) runs under one deadline, set when it starts: a door that is
// stopped, never accepts, or answers a byte at a time keeps its asker no
// longer than that in all.
#include <chrono>
#include <optional>
#include <string>

#include "platform/monitor/monitor_protocol.h"

namespace quillbrook {

struct MonitorConnection {
  int fd = -1;
  std::string error;  // when fd is -1: why, as one line
  // Something accepts or queues connections on the socket, but it did not
  // answer within the time (a door busy, stopped or stuck).
  bool noAnswer = false;
  uint8_t version = 0;  // what the door answered with
  std::string refusal;  // what a door that refused said
  // Readable when the waits should stop at once (the door's end signals); -1 none.
  int stopFd = -1;
  std::chrono::steady_clock::time_point deadline;  // of the exchange
  monitor_wire::MessageParser parser{monitor_wire::Direction::kDoorToMonitor};

  MonitorConnection() = default;
  MonitorConnection(const MonitorConnection&) = delete;
  MonitorConnection& operator=(const MonitorConnection&) = delete;
  ~MonitorConnection();
};

// Whether the peer of a connected node socket in the directory is a door
// this monitor may watch (DoorUserAllowed).
bool DoorAllowed(int fd, const std::string& directory);

// Starts the exchange with timeoutMs for all of it: connects for the
// purpose and greets, without waiting for the door's greeting yet, so that
// a listing can greet every node before it waits for any.
void OpenToNode(MonitorConnection& connection, const std::string& directory, int node, uint8_t purpose,
                int timeoutMs);
// Waits, until the exchange's deadline, for the door's greeting.
void AwaitGreeting(MonitorConnection& connection, int node);
// Both of them.
void ConnectToNode(MonitorConnection& connection, const std::string& directory, int node,
                   uint8_t purpose, int timeoutMs);

// Waits up to timeoutMs for the next whole message. False on a timeout, a
// closed connection or a malformed message; error says which.
bool ReceiveMessage(MonitorConnection& connection, int timeoutMs);

// What a door says of itself first: its status, then its board and home.
// Nothing when it refused (refusal holds its words) or did not say it, in
// timeoutMs or by the exchange's deadline, whichever comes first.
std::optional<monitor_wire::NodeStatus> ReceiveNodeStatus(MonitorConnection& connection, int timeoutMs);

}  // namespace quillbrook
