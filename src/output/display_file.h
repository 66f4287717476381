#pragma once
#include <string_view>

namespace quillbrook {

struct Door;

// Shows a display file line by line through the output path, found by its
// name or with ".ANS", ".ASC" or ".PCB" added; with withMore, pauses with
// "More? [Y/n] " after every PageLength - 1 lines.
void ShowDisplayFile(Door& door, std::string_view name, bool withMore);

}  // namespace quillbrook
