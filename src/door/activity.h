#pragma once
// What the door is doing, as its node's monitors are told.
#include <cstdint>

#include "platform/monitor/monitor_protocol.h"
#include "platform/system/clock.h"

namespace quillbrook {

// What a monitor's listing says the door is doing, since when (ticks). The
// node watch reads it; the scopes below alone change it.
struct NodeActivity {
  monitor_wire::Activity what = monitor_wire::Activity::kReport;
  uint32_t since = 0;
};

// What the door is doing for as long as the scope lasts; what it did
// before comes back after it.
class ActivityScope {
 public:
  ActivityScope(NodeActivity& node, Clock& clock, monitor_wire::Activity activity);
  // The same with the time it began (ticks) already known.
  ActivityScope(NodeActivity& node, const NodeActivity& activity);
  ~ActivityScope();
  ActivityScope(const ActivityScope&) = delete;
  ActivityScope& operator=(const ActivityScope&) = delete;

 private:
  NodeActivity& node_;
  const NodeActivity before_;
};

}  // namespace quillbrook
