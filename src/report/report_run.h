#pragma once
#include <string>
#include <vector>

namespace quillbrook {

struct Door;

constexpr const char* kDoorTitle = "Quillbrook v1.0";
constexpr const char* kMakersNotice = "Today's and yesterday's uploads";

// The main sequence, from the start-up to the end of the report. It never
// returns: every end is a ProgramEnd or a RunTimeError.
[[noreturn]] void RunReport(Door& door, const std::vector<std::string>& arguments);

}  // namespace quillbrook
