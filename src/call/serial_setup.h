#pragma once

namespace quillbrook {

struct Door;

// Opens the caller's line for a remote call, or ends the door when it
// cannot be used.
void SetUpSerialPort(Door& door);

}  // namespace quillbrook
