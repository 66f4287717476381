#include "input/wait_key.h"

#include "door/door.h"
#include "input/time_slice.h"

namespace quillbrook {

uint8_t WaitKey(Door& door) {
  door.platform.local.Flush();
  door.flags.keyFromRemote = true;
  for (;;) {
    Keyboard& keyboard = door.platform.keyboard;
    if (keyboard.KeyWaiting()) {
      door.flags.keyFromRemote = false;
      uint8_t key = keyboard.ReadKey();
      if (key == 0) key = static_cast<uint8_t>(keyboard.ReadKey() + 128);
      if (key != 0) return key;
    } else if (!door.flags.localMode && door.port && door.port->ByteWaiting()) {
      uint8_t byte = door.port->ReceiveByte();
      if (byte != 0) return byte;
    }
    ReleaseTimeSlice(door);
  }
}

}  // namespace quillbrook
