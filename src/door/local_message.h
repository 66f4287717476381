#pragma once
#include <string_view>

namespace quillbrook {

struct Door;

// For the local screen alone: bypasses the output path's passes and the
// caller's line.
void WriteLocalMessage(Door& door, std::string_view text);

// One line for the sysop on standard error, "quillbrook: " in front: the
// cause of a fault that the local screen and the caller see only as the
// system's own text, or not at all.
void TellSysop(Door& door, std::string_view line);

}  // namespace quillbrook
