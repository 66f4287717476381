#pragma once
#include <cstdint>

#include "platform/keyboard/keyboard.h"

namespace quillbrook {

// Reads one local key (one must be waiting): a character is its own code,
// an extended key gets its code from its scan code, mostly scan + 128.
uint8_t ReadLocalKey(Keyboard& keyboard);

// The key code of an extended key's scan code.
uint8_t ExtendedKeyCode(uint8_t scan);

}  // namespace quillbrook
