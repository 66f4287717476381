#pragma once
#include <string>

namespace quillbrook {

struct Door;

// Replaces the macros of a WorkLine in place.
void ExpandMacros(Door& door, std::string& line);

}  // namespace quillbrook
