#include "door/activity.h"

#include "door/door.h"

namespace quillbrook {

ActivityScope::ActivityScope(Door& door, monitor_wire::Activity activity)
    : door_(door), before_(door.activity), beforeSince_(door.activitySince) {
  door.activity = activity;
  door.activitySince = door.platform.clock.Ticks();
}

ActivityScope::~ActivityScope() {
  door_.activity = before_;
  door_.activitySince = beforeSince_;
}

}  // namespace quillbrook
