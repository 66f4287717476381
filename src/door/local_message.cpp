#include "door/local_message.h"

#include <string>

#include "door/door.h"

namespace quillbrook {

void WriteLocalMessage(Door& door, std::string_view text) { door.platform.local.WritePlain(text); }

// A name or a value from the BBS may hold control characters: standard
// error shows them as stand-ins, and the line stays one line.
void TellSysop(Door& door, std::string_view line) {
  door.platform.errors.WriteLine("quillbrook: " + std::string(line));
}

}  // namespace quillbrook
