#include "input/time_slice.h"

#include "door/door.h"

namespace quillbrook {

void ReleaseTimeSlice(Door& door) { door.platform.clock.SleepMs(5); }

}  // namespace quillbrook
