#pragma once
#include <string>

namespace quillbrook {

struct Door;

// Replaces the macros of a WorkLine in place, macro by macro in the order of
// the table, each occurrence left-most first. Values are plain text: nothing
// a value brings in is taken for a macro. "@RUNDOOR:" runs its door and
// "@PROMPTFILE:" shows its prompt while the line is expanded, before it is
// printed.
void ExpandMacros(Door& door, std::string& line);

}  // namespace quillbrook
