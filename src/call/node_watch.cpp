#include "call/node_watch.h"

#include <optional>
#include <string>

#include "door/door.h"
#include "door/local_screen.h"
#include "door/time_remaining.h"

namespace quillbrook {

namespace {

// The home as the host names it, whole, so that two BBSes' doors of one
// user tell each other apart and the sysop knows which is which.
std::string BbsHomeHostPath(FileSystem& files, const std::string& home) {
  std::optional<std::string> host = files.HostPath(home);
  if (!host) return home;
  if (host->empty() || host->front() != '/') {
    const std::string current = files.CurrentDirectory();
    host = *host == "." ? current : current + "/" + *host;
  }
  while (host->size() > 1 && host->back() == '/') host->pop_back();
  return *host;
}

}  // namespace

void OfferNodeToMonitors(Door& door) {
  NodeMonitor& monitor = door.platform.monitor;
  door.bbsHome = BbsHomeHostPath(door.platform.files, door.flags.homeDirectory);
  monitor.SetStatusSource([&door] { return NodeStatusOf(door); });
  monitor.SetNoticeSink([&door](std::string_view line) {
    WriteLocalMessage(door.platform.local, "\r\n" + std::string(line) + "\r\n");
  });
  monitor.SetWatchersSink([&door] { door.platform.sysop.Refresh(); });
  door.activity.since = door.platform.clock.Ticks();
  const std::string why = monitor.Listen(door.flags.nodeNumber);
  if (why.empty()) return;
  TellSysop(door.platform.errors, why);
  // The first screen may clear the local screen at once: the status bar
  // keeps the line where the sysop can read it. Without a bar (a
  // transcript, which nothing clears) it goes on the local screen.
  if (door.platform.sysop.Notice(why)) return;
  WriteLocalMessage(door.platform.local, why + "\r\n");
  door.platform.local.Flush();
}

monitor_wire::NodeStatus NodeStatusOf(Door& door) {
  monitor_wire::NodeStatus status;
  status.node = door.flags.nodeNumber;
  if (door.flags.dropFileRead) status.caller = door.caller.name;
  if (door.flags.configRead) status.board = door.board.name;
  status.home = door.bbsHome;
  status.minutesLeft = TimeRemaining(door.callTime, door.platform.clock.Now());
  status.activity = door.activity.what;
  const uint32_t ticks = door.platform.clock.Ticks() - door.activity.since;
  status.secondsInActivity = static_cast<uint32_t>(ticks / kTicksPerSecond);
  return status;
}

}  // namespace quillbrook
