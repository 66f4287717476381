#pragma once
// What the door is doing, as its node's monitors are told.
#include <cstdint>

#include "platform/monitor/monitor_protocol.h"

namespace quillbrook {

struct Door;

// What the door is doing for as long as the scope lasts; what it did
// before comes back after it.
class ActivityScope {
 public:
  ActivityScope(Door& door, monitor_wire::Activity activity);
  // The same with the time it began (ticks) already known.
  ActivityScope(Door& door, monitor_wire::Activity activity, uint32_t since);
  ~ActivityScope();
  ActivityScope(const ActivityScope&) = delete;
  ActivityScope& operator=(const ActivityScope&) = delete;

 private:
  Door& door_;
  monitor_wire::Activity before_;
  uint32_t beforeSince_;
};

}  // namespace quillbrook
