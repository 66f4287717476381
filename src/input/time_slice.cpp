#include "input/time_slice.h"

#include "door/door.h"
#include "platform/system/wait_readable.h"

namespace quillbrook {

namespace {
// The wait wakes at once for a key or a byte; the timeout only paces the
// watches, so it can be long enough to cost next to no processor.
constexpr int kTimeSliceMs = 50;
}

// The screen is brought up to date before the door sleeps, then the door
// blocks until the line or the keyboard has something, or the slice is over.
void ReleaseTimeSlice(Door& door) {
  door.platform.local.Flush();
  int keyboardFd = door.platform.keyboard.PollDescriptor();
  if (!door.flags.localMode && door.port) {
    door.port->WaitForLine(kTimeSliceMs, keyboardFd);
  } else if (keyboardFd >= 0) {
    WaitReadable(keyboardFd, kTimeSliceMs);
  } else {
    door.platform.clock.SleepMs(kTimeSliceMs);
  }
}

}  // namespace quillbrook
