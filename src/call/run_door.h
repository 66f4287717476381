#pragma once
// "@RUNDOOR:": runs a door of the board's door list.
#include <string_view>

namespace quillbrook {

struct Door;

// Runs flags.homeDirectory + name with the node digit as its argument, when an
// entry of the door list (1..100) has the name, in any case, and asks no
// more than the caller's security level. A name that could reach outside
// the home directory runs nothing. The current directory is kept.
void RunListedDoor(Door& door, std::string_view name);

// True for a name that stays a file of the home directory: no "\", "/",
// drive ":" or "..", and no character that would end a host path early.
bool IsPlainDoorName(std::string_view name);

}  // namespace quillbrook
