#pragma once
#include <string_view>

namespace quillbrook {

struct Door;

// For the local screen alone: bypasses the output path's passes and the
// caller's line.
void WriteLocalMessage(Door& door, std::string_view text);

}  // namespace quillbrook
