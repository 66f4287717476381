#pragma once
#include <cstdint>

namespace quillbrook {

struct Door;

// Waits for one key from the local keyboard or the caller.
uint8_t WaitKey(Door& door);

}  // namespace quillbrook
