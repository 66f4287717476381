#pragma once
#include <string>
#include <vector>

#include "output/macro_values.h"

namespace quillbrook {

// Replaces the macros of a WorkLine in place, macro by macro in the order of
// the table, each occurrence left-most first. Values are plain text: no
// macro is found with any of its characters (its name, a door's or prompt
// file's name, a column) in a value, neither in what a macro brings in nor
// in the characters that valueMarks mark (one per character of the line,
// true for a value it was printed with). "@RUNDOOR:" and "@PROMPTFILE:"
// ask the source's macro actions to run their door and show their prompt
// while the line is expanded, before it is printed.
void ExpandMacros(const MacroSource& source, std::string& line, std::vector<bool> valueMarks = {});

}  // namespace quillbrook
