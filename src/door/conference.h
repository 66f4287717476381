#pragma once
#include <cstdint>

namespace quillbrook {

struct Door;

// Loads the entry of a conference into the door's conference. Numbers above
// 200 and a conference file that cannot be opened leave it unchanged; a
// missing entry is run-time error 100.
void ReadConference(Door& door, uint8_t number);

}  // namespace quillbrook
