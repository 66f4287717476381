/*
 * Checks and empties the local keyboard together with the caller's line, which is touched only in
 * a remote call that has a port.
 */
#include "input/key_waiting.h"

#include "door/door.h"

namespace quillbrook {

namespace {
bool LineInUse(const Door& door) { return !door.flags.localMode && door.port; }
}  // namespace

bool KeyOrByteWaiting(Door& door) {
  // A local key answers at once, without asking the line.
  if (door.platform.keyboard.KeyWaiting()) return true;
  return LineInUse(door) && door.port->ByteWaiting();
}

void FlushAllInput(Door& door) {
  door.platform.keyboard.Flush();
  if (LineInUse(door)) door.port->FlushInput();
}

void FlushLineOutput(Door& door) {
  if (LineInUse(door)) door.port->FlushOutput();
}

void FlushAllPending(Door& door) {
  FlushLineOutput(door);
  FlushAllInput(door);
}

}  // namespace quillbrook
