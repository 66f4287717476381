#pragma once
// A datagram socket the test binds in the system log's place, for a door
// it starts: where /dev/log is missing the stand-in is bound there; where a
// system log has it, at a spare path, and the door runs in a mount
// namespace of its own with the stand-in bound over /dev/log. The door's
// own code stays as it is: it sends to /dev/log.
#include <string>
#include <vector>

#include "support/door_process.h"

namespace quillbrook::testing {

class SystemLogStandIn {
 public:
  explicit SystemLogStandIn(const std::string& sparePath);
  ~SystemLogStandIn();
  SystemLogStandIn(const SystemLogStandIn&) = delete;
  SystemLogStandIn& operator=(const SystemLogStandIn&) = delete;

  // Why it cannot take the system log's place here (not root, no unshare);
  // empty when it can.
  static std::string Unusable();
  bool Bound() const { return bound_; }
  // The door of `start` sends its system log to the stand-in.
  void Route(DoorStart& start) const;
  // The messages that came within the time, each whole.
  std::vector<std::string> Receive(size_t count, int timeoutMs = 10000);
  // Fills its queue, as a system log whose reader has stalled: a sender
  // then finds no room, and one that waits for room waits for ever.
  bool Stall();

 private:
  bool underDevLog_;
  std::string path_;
  int fd_ = -1;
  std::vector<int> fillers_;
  bool bound_ = false;
};

}  // namespace quillbrook::testing
