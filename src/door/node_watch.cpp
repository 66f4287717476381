/*
 * Ties the door to its node monitor: one callback reports the node's status, another prints
 * notices locally, and ActivityScope sets the activity reported. All of them hold the door by
 * reference, so it must outlive them.
 */
#include "door/node_watch.h"

#include "door/door.h"
#include "input/time_remaining.h"
#include "output/output_path.h"

namespace quillbrook {

void OfferNodeToMonitors(Door& door) {
  NodeMonitor& monitor = door.platform.monitor;
  monitor.SetStatusSource([&door] { return NodeStatusOf(door); });
  monitor.SetNoticeSink([&door](std::string_view line) {
    WriteLocalMessage(door, "\r\n" + std::string(line) + "\r\n");
  });
  door.activitySince = door.platform.clock.Ticks();
  const std::string why = monitor.Listen(door.flags.nodeNumber);
  if (!why.empty()) WriteLocalMessage(door, why + "\r\n");
}

monitor_wire::NodeStatus NodeStatusOf(Door& door) {
  monitor_wire::NodeStatus status;
  status.node = door.flags.nodeNumber;
  if (door.flags.dropFileRead) status.caller = door.drop.Text(drop_field::kUserName);
  status.minutesLeft = TimeRemaining(door.callTime, door.platform.clock.Now());
  status.activity = door.activity;
  // Unsigned subtraction stays right across a 32-bit wrap: from 0xFFFFFFF0 to 0x10 is 32 ticks.
  const uint32_t ticks = door.platform.clock.Ticks() - door.activitySince;
  status.secondsInActivity = static_cast<uint32_t>(ticks / kTicksPerSecond);
  return status;
}

ActivityScope::ActivityScope(Door& door, monitor_wire::Activity activity)
    : door_(door), before_(door.activity), beforeSince_(door.activitySince) {
  door.activity = activity;
  door.activitySince = door.platform.clock.Ticks();
}

// The old start tick returns as well, so the outer activity's seconds include the time spent in
// this scope.
ActivityScope::~ActivityScope() {
  door_.activity = before_;
  door_.activitySince = beforeSince_;
}

}  // namespace quillbrook
