#pragma once
// Node 1 served here as a door serves it: the door's side of the monitor
// socket in a directory of the test's own, on a fake clock, with a screen
// to print on and a listing's status of a caller waiting at a key on
// Anna's board.
#include <string>

#include "platform/monitor/node_monitor_linux.h"
#include "platform/screen/speaker.h"
#include "support/fake_clock.h"
#include "support/fake_environment.h"
#include "support/scratch_directory.h"

namespace quillbrook::monitor_test {

struct ServedNode {
  ServedNode() {
    environment.values["QUILLBROOK_MONITOR_DIR"] = directory;
    monitor.SetStatusSource([] {
      return monitor_wire::NodeStatus{0, "ANNA CALLER", 42, monitor_wire::Activity::kWaitingForKey, 75,
                                      "Anna's Board", "/srv/anna-bbs", true, ""};
    });
  }
  // What the door does at a print: the screen changes, then it is shown.
  void Print(const std::string& text) {
    for (char c : text) screen.WriteByte(static_cast<uint8_t>(c));
    monitor.ShowScreen(screen);
  }
  std::string SocketPath() const { return directory + "/node1"; }

  testing::ScratchDirectory scratch;
  std::string directory = scratch / "watch";
  testing::FakeEnvironment environment;
  testing::FakeClock clock;
  LinuxNodeMonitor monitor{environment, clock};
  SilentSpeaker speaker;
  TextScreen screen{speaker};
};

}  // namespace quillbrook::monitor_test
