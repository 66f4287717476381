#pragma once
// Another program run while the door waits, with the caller's line handed
// over to it for that time.
#include <string>
#include <string_view>
#include <vector>

namespace quillbrook {

struct Door;

// Runs the DOS-named program directly, without a shell, with these
// arguments. Gives the launcher's result: the program's exit status, or -1
// when it could not be started (its name resolves to no host path).
int RunProgram(Door& door, std::string_view dosProgram, const std::vector<std::string>& arguments);

// A command line: an empty one is the sysop's shell; otherwise its first
// word names the program and the words after it are its arguments.
int RunProgram(Door& door, std::string_view command);

}  // namespace quillbrook
