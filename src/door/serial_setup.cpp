#include "door/serial_setup.h"

#include "door/door.h"

namespace quillbrook {

// The caller's line is not opened yet: a remote call runs as a local one.
void SetUpSerialPort(Door& door) {
  door.flags.localMode = true;
  door.flags.carrierWatch = false;
}

}  // namespace quillbrook
