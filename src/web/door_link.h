#pragma once
// One connection of the web view to a door's monitor socket, which never
// waits: opened without blocking, fed what the socket has, written when it
// takes bytes. Attached, it keeps the door's latest screen; for a listing it
// is done once the door has said who it is.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/monitor/monitor_protocol.h"

namespace quillbrook {

class DoorLink {
 public:
  // What a read brought, as bits.
  static constexpr unsigned kIntroduced = 1;  // status (and identity) are known
  static constexpr unsigned kScreen = 2;      // a new screen
  static constexpr unsigned kBell = 4;
  static constexpr unsigned kEnded = 8;       // the door ended; exitCode holds how
  static constexpr unsigned kRefused = 16;    // refusal holds the door's words
  static constexpr unsigned kClosed = 32;     // the connection is over (also after the above)

  static constexpr size_t kMaxUnsentKeys = 4096;

  DoorLink(int node, uint8_t purpose) : node_(node), purpose_(purpose) {}
  ~DoorLink();
  DoorLink(const DoorLink&) = delete;
  DoorLink& operator=(const DoorLink&) = delete;

  // Connects to the node's socket and greets. False, with why, when no door
  // of a user this monitor may watch accepts there.
  bool Open(const std::string& directory, std::string& why);
  // Someone else closes the descriptor from now on (the event loop that
  // watches it); the link goes on using it until then.
  void Disown() { ownsFd_ = false; }
  int fd() const { return fd_; }
  int node() const { return node_; }

  // Reads what the socket has now.
  unsigned Read();
  // Writes what it can of the greeting and the keys; false when the
  // connection broke.
  bool Write();
  bool WantsWrite() const { return !unsent_.empty(); }

  // One key as the keyboard reads it: a character, or 0 and a scan code.
  // False when too many keys wait already.
  bool QueueKey(std::string_view reads);
  bool KeysFull() const { return unsent_.size() >= kMaxUnsentKeys; }

  const std::optional<monitor_wire::NodeStatus>& status() const { return status_; }
  // The latest screen's payload, as the door sent it.
  const std::string& screen() const { return screen_; }
  bool HasScreen() const { return !screen_.empty(); }
  int exitCode() const { return exitCode_; }
  const std::string& refusal() const { return refusal_; }
  const std::string& closedWhy() const { return closedWhy_; }

 private:
  unsigned Take(const monitor_wire::Message& message);
  unsigned Close(std::string why);

  int node_;
  uint8_t purpose_;
  int fd_ = -1;
  bool ownsFd_ = true;
  monitor_wire::MessageParser parser_{monitor_wire::Direction::kDoorToMonitor};
  bool greeted_ = false;
  uint8_t version_ = 0;
  std::optional<monitor_wire::NodeStatus> status_;
  bool introduced_ = false;
  std::string unsent_;
  std::string screen_;
  int exitCode_ = -1;
  std::string refusal_;
  std::string closedWhy_;
};

}  // namespace quillbrook
