#include "door/local_message.h"

#include <string>

#include "door/door.h"

namespace quillbrook {

void WriteLocalMessage(Door& door, std::string_view text) { door.platform.local.WritePlain(text); }

// A name or a value from the BBS may hold control characters; the line
// stays one plain line all the same.
void TellSysop(Door& door, std::string_view line) {
  std::string text = "quillbrook: " + std::string(line);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  door.platform.errors.WriteLine(text);
}

}  // namespace quillbrook
