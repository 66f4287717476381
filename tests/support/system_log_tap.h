#pragma once
// The system log of a door the test starts, heard by the test: a datagram
// socket where syslog(3) and the door send (/dev/log). Where the machine
// has no /dev/log the tap makes it there; where a system log has it, the
// door runs in a mount namespace of its own with the tap's socket bound over
// it, so that the machine's log hears nothing of the test. Both need root.
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/door_process.h"

namespace quillbrook::testing {

class SystemLogTap {
 public:
  // scratchPath: where the socket goes when /dev/log is taken.
  explicit SystemLogTap(const std::string& scratchPath);
  ~SystemLogTap();
  SystemLogTap(const SystemLogTap&) = delete;
  SystemLogTap& operator=(const SystemLogTap&) = delete;

  // Why the test cannot hear the log here; empty when it can.
  std::string Unavailable() const { return unavailable_; }
  // Makes the door's /dev/log the tap.
  void Route(DoorStart& start) const;
  // The messages of one process (syslog's "name[pid]: "), each whole, until
  // `count` came or the time is up. Where the tap is the machine's only
  // /dev/log, other programs' messages come too; they are passed over.
  std::vector<std::string> ReceiveFrom(pid_t pid, size_t count, int timeoutMs = 10000);
  // Fills its queue, as a system log whose reader has stalled: a sender
  // then finds no room, and one that waits for room waits for ever.
  bool Stall();

 private:
  std::string path_;
  bool overMachinesLog_ = false;
  std::string unavailable_;
  int fd_ = -1;
  int lock_ = -1;  // held while the tap stands
  std::vector<int> fillers_;
};

}  // namespace quillbrook::testing
