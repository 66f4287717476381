/*
 * Swaps the door's activity and its start time while a scope lives. Each scope restores what it
 * found, so nested scopes must end in reverse order.
 */
#include "door/activity.h"

#include "door/door.h"

namespace quillbrook {

ActivityScope::ActivityScope(Door& door, monitor_wire::Activity activity)
    : ActivityScope(door, activity, door.platform.clock.Ticks()) {}

ActivityScope::ActivityScope(Door& door, monitor_wire::Activity activity, uint32_t since)
    : door_(door), before_(door.activity), beforeSince_(door.activitySince) {
  door.activity = activity;
  door.activitySince = since;
}

ActivityScope::~ActivityScope() {
  door_.activity = before_;
  door_.activitySince = beforeSince_;
}

}  // namespace quillbrook
