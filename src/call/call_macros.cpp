/*
 * Passes each macro action on to a free function.
 */
#include "call/call_macros.h"

#include "call/prompt_file.h"
#include "call/run_door.h"

namespace quillbrook {

// Without quillbrook:: the member would call itself without end.
void CallMacroActions::RunListedDoor(Door& door, std::string_view name) { quillbrook::RunListedDoor(door, name); }

void CallMacroActions::ShowPromptFile(Door& door, std::string_view name) { quillbrook::ShowPromptFile(door, name); }

}  // namespace quillbrook
