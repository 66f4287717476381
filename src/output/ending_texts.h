#pragma once
// What a call's ending shows and does once the call has ended: the texts of
// its reason and the hang-up it asks for.
#include <functional>

#include "door/ending.h"

namespace quillbrook {

struct Door;

// Shows the ending's texts as the door stood where it came and, for every
// ending but a lost carrier, hangs up a remote call. Another ending that
// comes meanwhile (a SIGHUP or a carrier gone while the expiry text goes
// out, the time limit while a held line keeps the time-out screen back)
// cuts them short and is shown in their place; it does not change the exit
// code. Gives the exit code that stands.
int ShowEnding(Door& door, const CallEnd& end);

// Runs a part of the call; when it ends the call, its ending is shown and
// leaves as the ProgramEnd of the exit code that stands.
void WithEndingShown(Door& door, const std::function<void()>& part);

}  // namespace quillbrook
