#pragma once

namespace quillbrook {

struct Door;

// Gives the rest of the time slice away: a waiting door blocks briefly
// instead of spinning.
void ReleaseTimeSlice(Door& door);

}  // namespace quillbrook
