/*
 * Passes both macros on to the namespace's free functions; unqualified, the calls would find these
 * members instead.
 */
#include "call/call_macros.h"

#include "call/prompt_file.h"
#include "call/run_door.h"

namespace quillbrook {

void CallMacroActions::RunListedDoor(std::string_view name) { quillbrook::RunListedDoor(door_, name); }

void CallMacroActions::ShowPromptFile(std::string_view name) { quillbrook::ShowPromptFile(door_, name); }

}  // namespace quillbrook
